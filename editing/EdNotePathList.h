#pragma once

#include "editing/EdNotePath.h"
#include "foundation/BcArray.h"

#include <cstddef>
#include <memory>

// Note paths in order, kept in two parts: the levels that place an element
// (score, staff, measure, voice, chord), each path as its difference from
// the path before it, a byte naming the levels that differ and then each
// difference in as few bytes as it needs; and the pitch levels of a note
// (step and octave) apart, a byte a path. The paths of a selected score
// differ from one to the next in a level or two, so they take about a tenth
// of the memory of plain levels. An undo step keeps the paths of a
// selection twice, before and after, and a whole score selected runs to
// hundreds of thousands of them; an edit that moves only pitches leaves
// every element where it was, so the paths after it are those before with
// other pitches, which share the placing part (assignPitches). A copy
// shares the bytes until either list is added to: the selection one step
// ends with is mostly the one the next starts with.
class EdNotePathList
{
public:
    // The pitch levels of paths in order, without the levels that place
    // them.
    class Pitches
    {
    public:
        int count() const { return pitchCount; }
        // Every path comes here: a pitch of one byte with room for it in
        // the list's own block is written in place.
        void add(int noteStep, int noteOctave)
        {
            // None (-1) comes to 0, and any level out of range past the
            // largest that fits.
            const unsigned step = unsigned(noteStep) + 1u;
            const unsigned octave = unsigned(noteOctave) + 1u;
            BcArray<unsigned char>* block = bytes.get();
            if (step <= 7 && octave <= 30 && block && block->count() < block->capacity() && bytes.use_count() == 1)
                [[likely]] {
                const int used = block->count();
                block->data()[used] = static_cast<unsigned char>(step | (octave << 3));
                block->setSizeWithin(used + 1);
                ++pitchCount;
                return;
            }
            addWithRoom(noteStep, noteOctave);
        }
        // Forgets the pitches; the memory stays for the next ones.
        void clear();

    private:
        friend class EdNotePathList;
        void addWithRoom(int noteStep, int noteOctave);
        std::shared_ptr<BcArray<unsigned char>> bytes;
        int pitchCount = 0;
    };

    int count() const { return pathCount; }
    bool isEmpty() const { return pathCount == 0; }
    // The bytes the paths take.
    int byteCount() const;

    void add(const EdNotePath::Levels& path)
    {
        // A path in the voice of the one before, at its chord or a later
        // one, as a selected measure's notes come: its flag byte and a byte
        // of the chord's difference, written in place.
        const unsigned ahead = unsigned(path.chordIndex) - unsigned(last.chordIndex);
        BcArray<unsigned char>* block = places.get();
        if (path.voice == last.voice && path.measureIndex == last.measureIndex &&
            path.staffIndex == last.staffIndex && path.scoreIndex == last.scoreIndex && ahead < 64 && block &&
            block->capacity() - block->count() >= 2 && places.use_count() == 1) [[likely]] {
            unsigned char* out = block->data() + block->count();
            if (ahead == 0) {
                *out++ = 0;
            } else {
                *out++ = static_cast<unsigned char>(1u << chordLevel);
                *out++ = static_cast<unsigned char>(ahead << 1);
            }
            block->setSizeWithin(int(out - block->data()));
            pitchLevels.add(path.noteStep, path.noteOctave);
            last = path;
            ++pathCount;
            return;
        }
        addCoded(path);
    }
    // Forgets the paths; the memory stays for the next ones.
    void clear();
    // Holds the other's paths in blocks of just their size: a list filled
    // in a large reused block is kept so, by the step that holds it. Where
    // the paths are placed as samePlaces's are, its placing part is shared
    // instead.
    void assignCompact(const EdNotePathList& other, const EdNotePathList* samePlaces = nullptr);
    // Holds the paths of places with the pitches, which must be as many:
    // false, with nothing changed, when they are not. Shares the bytes of
    // both.
    bool assignPitches(const EdNotePathList& places, const Pitches& pitches);
    // The pitches of the paths alone.
    const Pitches& pitches() const { return pitchLevels; }

    bool operator==(const EdNotePathList& other) const;
    bool operator!=(const EdNotePathList& other) const { return !(*this == other); }

    // Goes through the paths from the first; the list must not change
    // meanwhile.
    class Reader
    {
    public:
        explicit Reader(const EdNotePathList& list);
        bool atEnd() const { return placesAt == placesEnd; }
        // The next path; only while not at the end.
        EdNotePath::Levels next()
        {
            // Mostly a note of the chord before, or of the voice's next
            // chord, with a pitch of one byte.
            const unsigned flags = placesAt[0];
            const unsigned char pitch = *pitchesAt;
            if (pitch == pitchEscape) [[unlikely]]
                return nextCoded();
            if (flags == 0) {
                ++placesAt;
            } else if (flags == 1u << chordLevel && placesAt[1] < 0x80) {
                const unsigned coded = placesAt[1];
                last.chordIndex = int(unsigned(last.chordIndex) + ((coded >> 1) ^ (0u - (coded & 1u))));
                placesAt += 2;
            } else {
                return nextCoded();
            }
            ++pitchesAt;
            last.noteStep = int(pitch & 7) - 1;
            last.noteOctave = int(pitch >> 3) - 1;
            return last;
        }

    private:
        EdNotePath::Levels nextCoded();

        const unsigned char* placesAt;
        const unsigned char* placesEnd;
        const unsigned char* pitchesAt;
        EdNotePath::Levels last;
    };

private:
    // The flag bit of the chord's level in a path's first byte.
    static constexpr int chordLevel = 4;
    // The pitch byte that the two pitch levels follow, coded, where they
    // do not fit one byte.
    static constexpr unsigned char pitchEscape = 0xFF;
    void addCoded(const EdNotePath::Levels& path);
    bool samePlacesAs(const EdNotePathList& other) const;

    std::shared_ptr<BcArray<unsigned char>> places;
    Pitches pitchLevels;
    int pathCount = 0;
    // The path added last, whose placing levels the next one is told from.
    EdNotePath::Levels last;
};

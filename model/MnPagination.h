#pragma once

#include "foundation/BcArray.h"
#include "model/MnLayoutKey.h"

// How a sheet's measures fell into systems and its systems into pages in a
// pass, with what the pass read: per column the key of its layout and its
// break, per page the room for systems and their distance, and the values
// of the sheet that every system's fitting reads. The next pass compares
// what it reads with this, fits systems again only from the first page an
// edit reaches, and takes the later pages over from the first one that
// starts with the same measure after the last changed column.
struct MnPagination
{
    // Whether this holds a whole pass that a later one may take over.
    bool kept = false;
    int pages = 0;
    int systems = 0;
    BcArray<int> systemsPerPage;
    // Per system: its first measure, its page and its index on the page.
    BcArray<int> systemStarts;
    BcArray<int> systemPages;
    BcArray<int> systemSlots;
    // Per system: the stretch that it was fitted with (MnSheetMusic::fitSystem).
    BcArray<double> systemStretches;
    // Per system: how far its top stands below the top of its page's first
    // system, in page units; and per system and staff (the staff count at a
    // stride), how much further down than its stored place the staff
    // stands, in the score's unscaled units, for the words of the system.
    BcArray<double> systemTops;
    BcArray<double> staffDrops;
    // Per system and staff (at the same stride): how much further down than
    // its place under the dropped staff the staff's tablature stands, in the
    // same units, for the words between them.
    BcArray<double> tablatureDrops;
    // Both drops are NaN for every staff of a system whose room the pass
    // left to be measured when first asked for (MnSheetMusic::staffDrop).
    // Per page.
    BcArray<double> pageRooms;
    BcArray<double> pageDistances;
    // What every page's room and distance read (MnSheetMusic::pageRoomsKey).
    MnLayoutKey roomsKey;
    MnLayoutKey sheetKey;
    BcArray<MnLayoutKey> columns;
    // Per lyric line, staff by staff: the times its words start and end at
    // (ticks from its staff's start). A system's room reads whether a line
    // is sung on it, which no column tells.
    BcArray<int> lyricSpans;
    // The settling of the score under which the pass read every column
    // (MnScore::settledEpoch); 0 for none.
    unsigned long long columnsEpoch = 0;
};

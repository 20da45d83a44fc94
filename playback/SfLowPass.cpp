#include "playback/SfLowPass.h"

#include "playback/SfWideVectors.h"

#include <algorithm>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#if defined(__SSE__)
namespace {

constexpr int vectorLanes = 4;

// The filters of up to lanes voices in single precision, one array per
// coefficient and state, and where each lane reads and writes its values: a
// lane without a voice filters silence into scratch.
template <int lanes>
struct LaneSet
{
    static constexpr float silence[SfLowPass::longestBlock] = {};
    float scratch[SfLowPass::longestBlock];
    const float* in[lanes];
    float* out[lanes];
    alignas(32) float a0[lanes] = {}, a1[lanes] = {}, b1[lanes] = {}, b2[lanes] = {};
    alignas(32) float x1[lanes] = {}, x2[lanes] = {}, y1[lanes] = {}, y2[lanes] = {};

    LaneSet(SfLowPass* const* filters, float* const* values, int used)
    {
        for (int lane = 0; lane < lanes; ++lane) {
            in[lane] = silence;
            out[lane] = scratch;
        }
        for (int lane = 0; lane < used; ++lane) {
            const SfLowPass& filter = *filters[lane];
            a0[lane] = static_cast<float>(filter.a0);
            a1[lane] = static_cast<float>(filter.a1);
            b1[lane] = static_cast<float>(filter.b1);
            b2[lane] = static_cast<float>(filter.b2);
            x1[lane] = static_cast<float>(filter.x1);
            x2[lane] = static_cast<float>(filter.x2);
            y1[lane] = static_cast<float>(filter.y1);
            y2[lane] = static_cast<float>(filter.y2);
            in[lane] = values[lane];
            out[lane] = values[lane];
        }
    }

    // Hands the state back to the filters.
    void finish(SfLowPass* const* filters, int used) const
    {
        for (int lane = 0; lane < used; ++lane) {
            SfLowPass& filter = *filters[lane];
            filter.x1 = x1[lane];
            filter.x2 = x2[lane];
            filter.y1 = y1[lane];
            filter.y2 = y2[lane];
        }
    }
};

// Filters the first common values of groups x 4 voices, the lanes of each
// vector being four voices; four frames of four voices are turned into
// four frames of one vector each, and back. The groups' recursions are
// independent, so each hides the others' latency.
template <int groups>
void filterGroups(SfLowPass* const* filters, float* const* values, int used, int common)
{
    LaneSet<groups * vectorLanes> set(filters, values, used);
    __m128 a0[groups], a1[groups], b1[groups], b2[groups], x1[groups], x2[groups], y1[groups], y2[groups];
    for (int g = 0; g < groups; ++g) {
        const int at = g * vectorLanes;
        a0[g] = _mm_load_ps(set.a0 + at);
        a1[g] = _mm_load_ps(set.a1 + at);
        b1[g] = _mm_load_ps(set.b1 + at);
        b2[g] = _mm_load_ps(set.b2 + at);
        x1[g] = _mm_load_ps(set.x1 + at);
        x2[g] = _mm_load_ps(set.x2 + at);
        y1[g] = _mm_load_ps(set.y1 + at);
        y2[g] = _mm_load_ps(set.y2 + at);
    }
    for (int k = 0; k < common; k += 4) {
        __m128 frames[groups][4];
        for (int g = 0; g < groups; ++g) {
            const float* const* from = set.in + g * vectorLanes;
            frames[g][0] = _mm_loadu_ps(from[0] + k);
            frames[g][1] = _mm_loadu_ps(from[1] + k);
            frames[g][2] = _mm_loadu_ps(from[2] + k);
            frames[g][3] = _mm_loadu_ps(from[3] + k);
            _MM_TRANSPOSE4_PS(frames[g][0], frames[g][1], frames[g][2], frames[g][3]);
        }
        for (int i = 0; i < 4; ++i) {
            for (int g = 0; g < groups; ++g) {
                __m128 frame = frames[g][i];
                __m128 feed = _mm_add_ps(_mm_mul_ps(a0[g], _mm_add_ps(frame, x2[g])), _mm_mul_ps(a1[g], x1[g]));
                __m128 y = _mm_sub_ps(_mm_sub_ps(feed, _mm_mul_ps(b2[g], y2[g])), _mm_mul_ps(b1[g], y1[g]));
                x2[g] = x1[g];
                x1[g] = frame;
                y2[g] = y1[g];
                y1[g] = y;
                frames[g][i] = y;
            }
        }
        for (int g = 0; g < groups; ++g) {
            _MM_TRANSPOSE4_PS(frames[g][0], frames[g][1], frames[g][2], frames[g][3]);
            float* const* to = set.out + g * vectorLanes;
            for (int lane = 0; lane < vectorLanes; ++lane)
                _mm_storeu_ps(to[lane] + k, frames[g][lane]);
        }
    }
    for (int g = 0; g < groups; ++g) {
        const int at = g * vectorLanes;
        _mm_store_ps(set.x1 + at, x1[g]);
        _mm_store_ps(set.x2 + at, x2[g]);
        _mm_store_ps(set.y1 + at, y1[g]);
        _mm_store_ps(set.y2 + at, y2[g]);
    }
    set.finish(filters, used);
}

#if defined(QRV_WIDE_VECTORS)
constexpr int wideLanes = 8;

// Each half of four rows turned as _MM_TRANSPOSE4_PS turns four rows.
__attribute__((target("avx2"))) inline void transposeHalves(__m256 (&rows)[4])
{
    const __m256 t0 = _mm256_unpacklo_ps(rows[0], rows[1]), t1 = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 t2 = _mm256_unpackhi_ps(rows[0], rows[1]), t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
    rows[0] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    rows[1] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    rows[2] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    rows[3] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// The same as filterGroups, lane for lane and operation for operation, so
// the output is the same to the bit, with eight voices in the lanes of each
// vector: half the operations.
template <int groups>
__attribute__((target("avx2"))) void filterWide(SfLowPass* const* filters, float* const* values, int used,
                                               int common)
{
    LaneSet<groups * wideLanes> set(filters, values, used);
    __m256 a0[groups], a1[groups], b1[groups], b2[groups], x1[groups], x2[groups], y1[groups], y2[groups];
    for (int g = 0; g < groups; ++g) {
        const int at = g * wideLanes;
        a0[g] = _mm256_load_ps(set.a0 + at);
        a1[g] = _mm256_load_ps(set.a1 + at);
        b1[g] = _mm256_load_ps(set.b1 + at);
        b2[g] = _mm256_load_ps(set.b2 + at);
        x1[g] = _mm256_load_ps(set.x1 + at);
        x2[g] = _mm256_load_ps(set.x2 + at);
        y1[g] = _mm256_load_ps(set.y1 + at);
        y2[g] = _mm256_load_ps(set.y2 + at);
    }
    for (int k = 0; k < common; k += 4) {
        // Voices v and v + 4 of a group share a row; each half of the rows
        // is turned as four voices' four frames are by _MM_TRANSPOSE4_PS.
        __m256 frames[groups][4];
        for (int g = 0; g < groups; ++g) {
            const float* const* from = set.in + g * wideLanes;
            for (int v = 0; v < 4; ++v)
                frames[g][v] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(from[v] + k)),
                                                    _mm_loadu_ps(from[v + 4] + k), 1);
            transposeHalves(frames[g]);
        }
        for (int i = 0; i < 4; ++i) {
            for (int g = 0; g < groups; ++g) {
                __m256 frame = frames[g][i];
                __m256 feed =
                    _mm256_add_ps(_mm256_mul_ps(a0[g], _mm256_add_ps(frame, x2[g])), _mm256_mul_ps(a1[g], x1[g]));
                __m256 y =
                    _mm256_sub_ps(_mm256_sub_ps(feed, _mm256_mul_ps(b2[g], y2[g])), _mm256_mul_ps(b1[g], y1[g]));
                x2[g] = x1[g];
                x1[g] = frame;
                y2[g] = y1[g];
                y1[g] = y;
                frames[g][i] = y;
            }
        }
        for (int g = 0; g < groups; ++g) {
            transposeHalves(frames[g]);
            float* const* to = set.out + g * wideLanes;
            for (int v = 0; v < 4; ++v) {
                _mm_storeu_ps(to[v] + k, _mm256_castps256_ps128(frames[g][v]));
                _mm_storeu_ps(to[v + 4] + k, _mm256_extractf128_ps(frames[g][v], 1));
            }
        }
    }
    for (int g = 0; g < groups; ++g) {
        const int at = g * wideLanes;
        _mm256_store_ps(set.x1 + at, x1[g]);
        _mm256_store_ps(set.x2 + at, x2[g]);
        _mm256_store_ps(set.y1 + at, y1[g]);
        _mm256_store_ps(set.y2 + at, y2[g]);
    }
    set.finish(filters, used);
}
#endif

} // namespace
#endif

void SfLowPass::processSideBySide(SfLowPass* const* filters, float* const* values, const int* counts, int used)
{
    int common = 0;
#if defined(__SSE__)
    if (used > 1) {
        common = std::min(counts[0], longestBlock);
        for (int lane = 1; lane < used; ++lane)
            common = std::min(common, counts[lane]);
        common &= ~3;
        // In sets of up to sixteen, or eight without wide vectors, whose
        // lanes never mix: how the voices are grouped changes nothing.
#if defined(QRV_WIDE_VECTORS)
        if (sfWideVectors) {
            for (int first = 0; first < used; first += 2 * wideLanes) {
                const int count = std::min(used - first, 2 * wideLanes);
                if (count > wideLanes)
                    filterWide<2>(filters + first, values + first, count, common);
                else
                    filterWide<1>(filters + first, values + first, count, common);
            }
        } else
#endif
        {
            for (int first = 0; first < used; first += 2 * vectorLanes) {
                const int count = std::min(used - first, 2 * vectorLanes);
                if (count > vectorLanes)
                    filterGroups<2>(filters + first, values + first, count, common);
                else
                    filterGroups<1>(filters + first, values + first, count, common);
            }
        }
    }
#endif
    for (int lane = 0; lane < used; ++lane)
        filters[lane]->processBlock(values[lane] + common, counts[lane] - common);
}

#include "halixdemo/Fft.h"

#include <Halix/System/Exceptions.h>

#include <cmath>
#include <utility>

#include <immintrin.h>

namespace Halix {

namespace {

// One butterfly pass over every block of half length `half` (at least 2), two lanes at a time.
void stageSse2(double* re, double* im, std::size_t size, std::size_t half, const double* wRe, const double* wIm)
{
    for (std::size_t start = 0; start < size; start += 2 * half) {
        double* aRe = re + start;
        double* aIm = im + start;
        double* bRe = aRe + half;
        double* bIm = aIm + half;
        for (std::size_t j = 0; j < half; j += 2) {
            const __m128d xRe = _mm_loadu_pd(bRe + j);
            const __m128d xIm = _mm_loadu_pd(bIm + j);
            const __m128d tRe = _mm_loadu_pd(wRe + j);
            const __m128d tIm = _mm_loadu_pd(wIm + j);
            const __m128d vRe = _mm_sub_pd(_mm_mul_pd(xRe, tRe), _mm_mul_pd(xIm, tIm));
            const __m128d vIm = _mm_add_pd(_mm_mul_pd(xRe, tIm), _mm_mul_pd(xIm, tRe));
            const __m128d uRe = _mm_loadu_pd(aRe + j);
            const __m128d uIm = _mm_loadu_pd(aIm + j);
            _mm_storeu_pd(aRe + j, _mm_add_pd(uRe, vRe));
            _mm_storeu_pd(aIm + j, _mm_add_pd(uIm, vIm));
            _mm_storeu_pd(bRe + j, _mm_sub_pd(uRe, vRe));
            _mm_storeu_pd(bIm + j, _mm_sub_pd(uIm, vIm));
        }
    }
}

// The same for half lengths of at least 4, four lanes at a time (no fused multiply-add).
__attribute__((target("avx2"))) void stageAvx2(double* re, double* im, std::size_t size, std::size_t half,
                                               const double* wRe, const double* wIm)
{
    for (std::size_t start = 0; start < size; start += 2 * half) {
        double* aRe = re + start;
        double* aIm = im + start;
        double* bRe = aRe + half;
        double* bIm = aIm + half;
        for (std::size_t j = 0; j < half; j += 4) {
            const __m256d xRe = _mm256_loadu_pd(bRe + j);
            const __m256d xIm = _mm256_loadu_pd(bIm + j);
            const __m256d tRe = _mm256_loadu_pd(wRe + j);
            const __m256d tIm = _mm256_loadu_pd(wIm + j);
            const __m256d vRe = _mm256_sub_pd(_mm256_mul_pd(xRe, tRe), _mm256_mul_pd(xIm, tIm));
            const __m256d vIm = _mm256_add_pd(_mm256_mul_pd(xRe, tIm), _mm256_mul_pd(xIm, tRe));
            const __m256d uRe = _mm256_loadu_pd(aRe + j);
            const __m256d uIm = _mm256_loadu_pd(aIm + j);
            _mm256_storeu_pd(aRe + j, _mm256_add_pd(uRe, vRe));
            _mm256_storeu_pd(aIm + j, _mm256_add_pd(uIm, vIm));
            _mm256_storeu_pd(bRe + j, _mm256_sub_pd(uRe, vRe));
            _mm256_storeu_pd(bIm + j, _mm256_sub_pd(uIm, vIm));
        }
    }
}

// Blocks of half length 1 have w = 1: u + x and u - x, two blocks per step.
void firstStage(double* data, std::size_t size)
{
    for (std::size_t start = 0; start < size; start += 4) {
        const __m128d a = _mm_loadu_pd(data + start);
        const __m128d b = _mm_loadu_pd(data + start + 2);
        const __m128d u = _mm_unpacklo_pd(a, b);
        const __m128d x = _mm_unpackhi_pd(a, b);
        const __m128d sum = _mm_add_pd(u, x);
        const __m128d difference = _mm_sub_pd(u, x);
        _mm_storeu_pd(data + start, _mm_unpacklo_pd(sum, difference));
        _mm_storeu_pd(data + start + 2, _mm_unpackhi_pd(sum, difference));
    }
}

// Limits of glibc's std::hypot: in between, it takes the square root of the rounded sum of squares
// and corrects it by one step (the lanes below repeat that); outside, it scales, which is left to it.
constexpr double HypotLarge = 0x1p+511;
constexpr double HypotTiny = 0x1p-511;
constexpr double HypotEps = 0x1p-54;

// The first two stages on real input (imaginary parts all +0), with the zeros as constants: the
// same operations as the general passes, without reading them. Blocks of 4: u0 u1 x0 x1, where
// x0 is multiplied by w = (1, 0) and x1 by w1 = (w1Re, w1Im).
void firstStagesReal(double* re, double* im, std::size_t size, double w1Re, double w1Im)
{
    const double zero = 0.0;
    for (std::size_t start = 0; start < size; start += 4) {
        double* r = re + start;
        double* i = im + start;
        // Half length 1: pairs (r0, r1) and (r2, r3); the imaginary parts stay 0 + 0 and 0 - 0.
        const double a0 = r[0] + r[1];
        const double a1 = r[0] - r[1];
        const double a2 = r[2] + r[3];
        const double a3 = r[2] - r[3];
        const double i0 = zero + zero;
        const double i1 = zero - zero;
        // Half length 2.
        const double v0Re = a2 * 1.0 - i0 * 0.0;
        const double v0Im = a2 * 0.0 + i0 * 1.0;
        const double v1Re = a3 * w1Re - i1 * w1Im;
        const double v1Im = a3 * w1Im + i1 * w1Re;
        r[0] = a0 + v0Re;
        i[0] = i0 + v0Im;
        r[2] = a0 - v0Re;
        i[2] = i0 - v0Im;
        r[1] = a1 + v1Re;
        i[1] = i1 + v1Im;
        r[3] = a1 - v1Re;
        i[3] = i1 - v1Im;
    }
}

} // namespace

Fft::Fft(std::size_t size, bool allowAvx2)
    : size(size),
      useAvx2(allowAvx2 && __builtin_cpu_supports("avx2"))
{
    HALIX_ASSERT("demo", size >= 4 && (size & (size - 1)) == 0);

    // Bit reversal by the incremental rule: add one to r counting from the top bit down.
    permutedIndex.assign(size, 0);
    std::size_t r = 0;
    for (std::size_t i = 1; i < size; ++i) {
        std::size_t bit = size >> 1;
        while (r & bit) {
            r &= ~bit;
            bit >>= 1;
        }
        r |= bit;
        permutedIndex[i] = r;
    }

    twiddleRe.reserve(size);
    twiddleIm.reserve(size);
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const double angle = -6.283185307179586 / static_cast<double>(length);
        const double stepRe = std::cos(angle);
        const double stepIm = std::sin(angle);
        double wRe = 1.0;
        double wIm = 0.0;
        for (std::size_t j = 0; j < length / 2; ++j) {
            twiddleRe.push_back(wRe);
            twiddleIm.push_back(wIm);
            const double nextRe = wRe * stepRe - wIm * stepIm;
            const double nextIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
            wIm = nextIm;
        }
    }
}

void Fft::transform(double* re, double* im) const
{
    // The permutation is an involution: swapping each pair once applies it.
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t r = permutedIndex[i];
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    transformPermuted(re, im);
}

void Fft::transformPermuted(double* re, double* im) const
{
    firstStage(re, size);
    firstStage(im, size);
    for (std::size_t half = 2; half < size; half <<= 1) {
        const double* wRe = twiddleRe.data() + (half - 1);
        const double* wIm = twiddleIm.data() + (half - 1);
        if (useAvx2 && half >= 4)
            stageAvx2(re, im, size, half, wRe, wIm);
        else
            stageSse2(re, im, size, half, wRe, wIm);
    }
}

void Fft::transformPermutedReal(double* re, double* im) const
{
    firstStagesReal(re, im, size, twiddleRe[2], twiddleIm[2]);
    for (std::size_t half = 4; half < size; half <<= 1) {
        const double* wRe = twiddleRe.data() + (half - 1);
        const double* wIm = twiddleIm.data() + (half - 1);
        if (useAvx2)
            stageAvx2(re, im, size, half, wRe, wIm);
        else
            stageSse2(re, im, size, half, wRe, wIm);
    }
}

void Fft::magnitudes(const double* re, const double* im, double* out, std::size_t count)
{
    const __m128d signMask = _mm_set1_pd(-0.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d four = _mm_set1_pd(4.0);
    const __m128d large = _mm_set1_pd(HypotLarge);
    const __m128d tiny = _mm_set1_pd(HypotTiny);
    const __m128d eps = _mm_set1_pd(HypotEps);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d x = _mm_andnot_pd(signMask, _mm_loadu_pd(re + k));
        const __m128d y = _mm_andnot_pd(signMask, _mm_loadu_pd(im + k));
        const __m128d xLess = _mm_cmplt_pd(x, y);
        const __m128d ax = _mm_or_pd(_mm_and_pd(xLess, y), _mm_andnot_pd(xLess, x));
        const __m128d ay = _mm_or_pd(_mm_and_pd(xLess, x), _mm_andnot_pd(xLess, y));

        __m128d h = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(ax, ax), _mm_mul_pd(ay, ay)));
        // Branch h <= 2 ay:
        const __m128d deltaY = _mm_sub_pd(h, ay);
        const __m128d t1y = _mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(two, deltaY), ax));
        const __m128d t2y = _mm_mul_pd(_mm_sub_pd(deltaY, _mm_mul_pd(two, _mm_sub_pd(ax, ay))), deltaY);
        // Branch h > 2 ay:
        const __m128d deltaX = _mm_sub_pd(h, ax);
        const __m128d t1x = _mm_mul_pd(_mm_mul_pd(two, deltaX), _mm_sub_pd(ax, _mm_mul_pd(two, ay)));
        const __m128d t2x = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(four, deltaX), ay), ay),
                                       _mm_mul_pd(deltaX, deltaX));
        const __m128d nearY = _mm_cmple_pd(h, _mm_mul_pd(two, ay));
        const __m128d t1 = _mm_or_pd(_mm_and_pd(nearY, t1y), _mm_andnot_pd(nearY, t1x));
        const __m128d t2 = _mm_or_pd(_mm_and_pd(nearY, t2y), _mm_andnot_pd(nearY, t2x));
        h = _mm_sub_pd(h, _mm_div_pd(_mm_add_pd(t1, t2), _mm_mul_pd(two, h)));

        // ay negligible next to ax (this covers ay == 0): ax + ay.
        const __m128d negligible = _mm_cmple_pd(ay, _mm_mul_pd(ax, eps));
        h = _mm_or_pd(_mm_and_pd(negligible, _mm_add_pd(ax, ay)), _mm_andnot_pd(negligible, h));
        _mm_storeu_pd(out + k, h);

        // Huge, tiny, infinite or NaN lanes take the library's own path.
        const __m128d ordinary = _mm_and_pd(_mm_cmple_pd(ax, large), _mm_cmpge_pd(ay, tiny));
        const int special = _mm_movemask_pd(_mm_andnot_pd(ordinary, _mm_cmpneq_pd(ay, _mm_setzero_pd())))
                            | _mm_movemask_pd(_mm_cmpnle_pd(ax, large));
        if (special != 0) {
            if (special & 1)
                out[k] = std::hypot(re[k], im[k]);
            if (special & 2)
                out[k + 1] = std::hypot(re[k + 1], im[k + 1]);
        }
    }
    for (; k < count; ++k)
        out[k] = std::hypot(re[k], im[k]);
}

} // namespace Halix

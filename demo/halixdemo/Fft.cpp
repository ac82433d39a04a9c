#include "halixdemo/Fft.h"

#include <Halix/System/Exceptions.h>

#include <cmath>
#include <utility>

#include <immintrin.h>

// Index
// [SECTION] First passes (half lengths 1 and 2)
// [SECTION] Butterfly passes, SSE2 and AVX2
// [SECTION] Magnitudes
// [SECTION] Fft

namespace Halix {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] First passes (half lengths 1 and 2)
//-----------------------------------------------------------------------------

// Complex input, half length 1: w = 1, so x * w is taken as x (the same value for finite x, up
// to the sign of a zero); u + x and u - x, two blocks per step, on one of the two arrays.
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

//-----------------------------------------------------------------------------
// [SECTION] Butterfly passes, SSE2 and AVX2
//-----------------------------------------------------------------------------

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

// Four complex values; AVX multiplies and adds round exactly as scalar code (no fused
// multiply-add is used).
struct Complex4 {
    __m256d re;
    __m256d im;
};

#define HALIX_AVX2 __attribute__((target("avx2"), always_inline)) inline

HALIX_AVX2 Complex4 load(const double* re, const double* im)
{
    return Complex4{_mm256_loadu_pd(re), _mm256_loadu_pd(im)};
}

HALIX_AVX2 void store(Complex4 x, double* re, double* im)
{
    _mm256_storeu_pd(re, x.re);
    _mm256_storeu_pd(im, x.im);
}

HALIX_AVX2 Complex4 multiply(Complex4 x, __m256d tRe, __m256d tIm)
{
    return Complex4{_mm256_sub_pd(_mm256_mul_pd(x.re, tRe), _mm256_mul_pd(x.im, tIm)),
                    _mm256_add_pd(_mm256_mul_pd(x.re, tIm), _mm256_mul_pd(x.im, tRe))};
}

HALIX_AVX2 Complex4 add(Complex4 u, Complex4 v)
{
    return Complex4{_mm256_add_pd(u.re, v.re), _mm256_add_pd(u.im, v.im)};
}

HALIX_AVX2 Complex4 subtract(Complex4 u, Complex4 v)
{
    return Complex4{_mm256_sub_pd(u.re, v.re), _mm256_sub_pd(u.im, v.im)};
}

#undef HALIX_AVX2

// The same for half lengths of at least 4, four lanes at a time.
__attribute__((target("avx2"))) void stageAvx2(double* re, double* im, std::size_t size, std::size_t half,
                                               const double* wRe, const double* wIm)
{
    for (std::size_t start = 0; start < size; start += 2 * half) {
        double* r = re + start;
        double* i = im + start;
        for (std::size_t j = 0; j < half; j += 4) {
            const Complex4 u = load(r + j, i + j);
            const Complex4 v = multiply(load(r + j + half, i + j + half), _mm256_loadu_pd(wRe + j),
                                        _mm256_loadu_pd(wIm + j));
            store(add(u, v), r + j, i + j);
            store(subtract(u, v), r + j + half, i + j + half);
        }
    }
}

// Two passes in one: half length h, then 2h, on each group of four elements (start + j, + h,
// + 2h, + 3h) while they are in registers; the same operations as two separate passes.
__attribute__((target("avx2"))) void stagePairAvx2(double* re, double* im, std::size_t size, std::size_t half,
                                                   const double* w1Re, const double* w1Im, const double* w2Re,
                                                   const double* w2Im)
{
    for (std::size_t start = 0; start < size; start += 4 * half) {
        double* r = re + start;
        double* i = im + start;
        for (std::size_t j = 0; j < half; j += 4) {
            const Complex4 a = load(r + j, i + j);
            const Complex4 b = load(r + j + half, i + j + half);
            const Complex4 c = load(r + j + 2 * half, i + j + 2 * half);
            const Complex4 d = load(r + j + 3 * half, i + j + 3 * half);
            const __m256d t1Re = _mm256_loadu_pd(w1Re + j);
            const __m256d t1Im = _mm256_loadu_pd(w1Im + j);
            const Complex4 vb = multiply(b, t1Re, t1Im);
            const Complex4 vd = multiply(d, t1Re, t1Im);
            const Complex4 a1 = add(a, vb);
            const Complex4 b1 = subtract(a, vb);
            const Complex4 c1 = add(c, vd);
            const Complex4 d1 = subtract(c, vd);
            const Complex4 vc = multiply(c1, _mm256_loadu_pd(w2Re + j), _mm256_loadu_pd(w2Im + j));
            const Complex4 vd1 = multiply(d1, _mm256_loadu_pd(w2Re + j + half), _mm256_loadu_pd(w2Im + j + half));
            const Complex4 a2 = add(a1, vc);
            const Complex4 c2 = subtract(a1, vc);
            const Complex4 b2 = add(b1, vd1);
            const Complex4 d2 = subtract(b1, vd1);
            store(a2, r + j, i + j);
            store(b2, r + j + half, i + j + half);
            store(c2, r + j + 2 * half, i + j + 2 * half);
            store(d2, r + j + 3 * half, i + j + 3 * half);
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Magnitudes
//-----------------------------------------------------------------------------

// Limits of glibc's std::hypot: in between, it takes the square root of the rounded sum of squares
// and corrects it by one step (the lanes below repeat that); outside, it scales, which is left to it.
constexpr double HypotLarge = 0x1p+511;
constexpr double HypotTiny = 0x1p-511;
constexpr double HypotEps = 0x1p-54;

// Both compute glibc's std::hypot, lanes at a time: with ax >= ay, h = sqrt(ax*ax + ay*ay), then
// the correction step of whichever branch h <= 2 ay selects; ax + ay where ay <= ax * 2^-54
// (which covers ay == 0). Lanes with huge, tiny, infinite or NaN values are redone by std::hypot
// itself. They return how many leading elements they covered.
std::size_t magnitudesSse2(const double* re, const double* im, double* out, std::size_t count)
{
    const __m128d signMask = _mm_set1_pd(-0.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d four = _mm_set1_pd(4.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d large = _mm_set1_pd(HypotLarge);
    const __m128d tiny = _mm_set1_pd(HypotTiny);
    const __m128d eps = _mm_set1_pd(HypotEps);
    const auto select = [](__m128d mask, __m128d yes, __m128d no) {
        return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
    };
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d x = _mm_andnot_pd(signMask, _mm_loadu_pd(re + k));
        const __m128d y = _mm_andnot_pd(signMask, _mm_loadu_pd(im + k));
        const __m128d xLess = _mm_cmplt_pd(x, y);
        const __m128d ax = select(xLess, y, x);
        const __m128d ay = select(xLess, x, y);

        __m128d h = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(ax, ax), _mm_mul_pd(ay, ay)));
        const __m128d deltaY = _mm_sub_pd(h, ay);
        const __m128d t1y = _mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(two, deltaY), ax));
        const __m128d t2y = _mm_mul_pd(_mm_sub_pd(deltaY, _mm_mul_pd(two, _mm_sub_pd(ax, ay))), deltaY);
        const __m128d deltaX = _mm_sub_pd(h, ax);
        const __m128d t1x = _mm_mul_pd(_mm_mul_pd(two, deltaX), _mm_sub_pd(ax, _mm_mul_pd(two, ay)));
        const __m128d t2x =
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(four, deltaX), ay), ay), _mm_mul_pd(deltaX, deltaX));
        const __m128d nearY = _mm_cmple_pd(h, _mm_mul_pd(two, ay));
        const __m128d t = _mm_add_pd(select(nearY, t1y, t1x), select(nearY, t2y, t2x));
        h = _mm_sub_pd(h, _mm_div_pd(t, _mm_mul_pd(two, h)));
        h = select(_mm_cmple_pd(ay, _mm_mul_pd(ax, eps)), _mm_add_pd(ax, ay), h);
        _mm_storeu_pd(out + k, h);

        const __m128d ordinary = _mm_and_pd(_mm_cmple_pd(ax, large), _mm_cmpge_pd(ay, tiny));
        const int special = _mm_movemask_pd(_mm_andnot_pd(ordinary, _mm_cmpneq_pd(ay, zero)))
                            | _mm_movemask_pd(_mm_cmpnle_pd(ax, large));
        for (int lane = 0; lane < 2; ++lane)
            if (special & (1 << lane))
                out[k + lane] = std::hypot(re[k + lane], im[k + lane]);
    }
    return k;
}

__attribute__((target("avx2"))) std::size_t magnitudesAvx2(const double* re, const double* im, double* out,
                                                           std::size_t count)
{
    const __m256d signMask = _mm256_set1_pd(-0.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d large = _mm256_set1_pd(HypotLarge);
    const __m256d tiny = _mm256_set1_pd(HypotTiny);
    const __m256d eps = _mm256_set1_pd(HypotEps);
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d x = _mm256_andnot_pd(signMask, _mm256_loadu_pd(re + k));
        const __m256d y = _mm256_andnot_pd(signMask, _mm256_loadu_pd(im + k));
        const __m256d xLess = _mm256_cmp_pd(x, y, _CMP_LT_OQ);
        const __m256d ax = _mm256_blendv_pd(x, y, xLess);
        const __m256d ay = _mm256_blendv_pd(y, x, xLess);

        __m256d h = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(ax, ax), _mm256_mul_pd(ay, ay)));
        const __m256d deltaY = _mm256_sub_pd(h, ay);
        const __m256d t1y = _mm256_mul_pd(ax, _mm256_sub_pd(_mm256_mul_pd(two, deltaY), ax));
        const __m256d t2y =
            _mm256_mul_pd(_mm256_sub_pd(deltaY, _mm256_mul_pd(two, _mm256_sub_pd(ax, ay))), deltaY);
        const __m256d deltaX = _mm256_sub_pd(h, ax);
        const __m256d t1x = _mm256_mul_pd(_mm256_mul_pd(two, deltaX), _mm256_sub_pd(ax, _mm256_mul_pd(two, ay)));
        const __m256d t2x = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(four, deltaX), ay), ay),
                                          _mm256_mul_pd(deltaX, deltaX));
        const __m256d nearY = _mm256_cmp_pd(h, _mm256_mul_pd(two, ay), _CMP_LE_OQ);
        const __m256d t = _mm256_add_pd(_mm256_blendv_pd(t1x, t1y, nearY), _mm256_blendv_pd(t2x, t2y, nearY));
        h = _mm256_sub_pd(h, _mm256_div_pd(t, _mm256_mul_pd(two, h)));
        const __m256d negligible = _mm256_cmp_pd(ay, _mm256_mul_pd(ax, eps), _CMP_LE_OQ);
        h = _mm256_blendv_pd(h, _mm256_add_pd(ax, ay), negligible);
        _mm256_storeu_pd(out + k, h);

        const __m256d ordinary =
            _mm256_and_pd(_mm256_cmp_pd(ax, large, _CMP_LE_OQ), _mm256_cmp_pd(ay, tiny, _CMP_GE_OQ));
        const int special = _mm256_movemask_pd(_mm256_andnot_pd(ordinary, _mm256_cmp_pd(ay, zero, _CMP_NEQ_UQ)))
                            | _mm256_movemask_pd(_mm256_cmp_pd(ax, large, _CMP_NLE_UQ));
        for (int lane = 0; lane < 4; ++lane)
            if (special & (1 << lane))
                out[k + lane] = std::hypot(re[k + lane], im[k + lane]);
    }
    return k;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Fft
//-----------------------------------------------------------------------------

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
    stageSse2(re, im, size, 2, twiddleRe.data() + 1, twiddleIm.data() + 1);
    stagesFrom4(re, im);
}

void Fft::transformPermutedReal(double* re, double* im) const
{
    firstStagesReal(re, im, size, twiddleRe[2], twiddleIm[2]);
    stagesFrom4(re, im);
}

void Fft::stagesFrom4(double* re, double* im) const
{
    std::size_t half = 4;
    if (useAvx2) {
        for (; 2 * half < size; half <<= 2)
            stagePairAvx2(re, im, size, half, twiddleRe.data() + (half - 1), twiddleIm.data() + (half - 1),
                          twiddleRe.data() + (2 * half - 1), twiddleIm.data() + (2 * half - 1));
        if (half < size)
            stageAvx2(re, im, size, half, twiddleRe.data() + (half - 1), twiddleIm.data() + (half - 1));
        return;
    }
    for (; half < size; half <<= 1)
        stageSse2(re, im, size, half, twiddleRe.data() + (half - 1), twiddleIm.data() + (half - 1));
}

void Fft::magnitudes(const double* re, const double* im, double* out, std::size_t count) const
{
    const std::size_t done = useAvx2 ? magnitudesAvx2(re, im, out, count) : magnitudesSse2(re, im, out, count);
    for (std::size_t k = done; k < count; ++k)
        out[k] = std::hypot(re[k], im[k]);
}

} // namespace Halix

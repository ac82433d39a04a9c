/*
 * Checks the Fft class three ways, each AVX2 case run both with AVX2 allowed and not allowed. Its
 * transform must agree with the direct DFT sum to 1e-12. It must match plainFft bit for bit, both
 * for complex input and for real input loaded in the class's permuted order. Its magnitudes must
 * equal std::hypot exactly. plainFft is the reference: it fixes the order of rounding, and the
 * class must reproduce it exactly, signed zeros included.
 */
#include "halixdemo/Fft.h"

#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace Halix {
namespace {

// The plain loop the transform must reproduce to the bit: incremental bit reversal, then each
// block with w starting at 1 and advanced by complex multiplication.
void plainFft(std::vector<double>& re, std::vector<double>& im)
{
    // r holds i with its bits reversed and is advanced like a counter added to from the top. For n
    // = 8, i = 1 gives r = 4, i = 2 clears bit 4 and sets bit 2 for r = 2, and i = 3 gives r = 6.
    const std::size_t n = re.size();
    std::size_t r = 0;
    for (std::size_t i = 1; i < n; ++i) {
        std::size_t bit = n >> 1;
        while (r & bit) {
            r &= ~bit;
            bit >>= 1;
        }
        r |= bit;
        // Swapping only when i < r exchanges each pair once. Without the check the second visit
        // would undo the first.
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        // The negative angle -2π/length gives the forward transform.
        const double angle = -6.283185307179586 / static_cast<double>(length);
        const double stepRe = std::cos(angle);
        const double stepIm = std::sin(angle);
        // In each block the twiddle w starts at 1 and is advanced by repeated complex
        // multiplication. That accumulates its own rounding, so a table of exact cosines would not
        // give the same bits.
        for (std::size_t s = 0; s < n; s += length) {
            double wRe = 1.0;
            double wIm = 0.0;
            for (std::size_t j = 0; j < length / 2; ++j) {
                const std::size_t a = s + j;
                const std::size_t b = s + j + length / 2;
                // v = x[b] x w, then the butterfly stores u + v at a and u - v at b.
                const double vRe = re[b] * wRe - im[b] * wIm;
                const double vIm = re[b] * wIm + im[b] * wRe;
                const double uRe = re[a];
                const double uIm = im[a];
                re[a] = uRe + vRe;
                im[a] = uIm + vIm;
                re[b] = uRe - vRe;
                im[b] = uIm - vIm;
                // The next twiddle goes through temporaries because both parts need the old wRe
                // and wIm.
                const double nextRe = wRe * stepRe - wIm * stepIm;
                const double nextIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
                wIm = nextIm;
            }
        }
    }
}

std::vector<double> toDouble(const std::vector<float>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

TEST(FftTest, AgreesWithTheDirectSumOfTheDefinition)
{
    // The direct sum is O(n^2), so a small n keeps it cheap. The two sides round differently,
    // hence the 1e-12 tolerance rather than equality.
    const std::size_t n = 64;
    const std::vector<double> inRe = toDouble(TestAudio::noise(n, 1));
    const std::vector<double> inIm = toDouble(TestAudio::noise(n, 2));
    std::vector<double> re = inRe;
    std::vector<double> im = inIm;
    Fft(n).transform(re.data(), im.data());
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += std::complex<double>(inRe[j], inIm[j]) * std::polar(1.0, -2.0 * M_PI * double(j * k) / double(n));
        EXPECT_NEAR(re[k], sum.real(), 1e-12) << "bin " << k;
        EXPECT_NEAR(im[k], sum.imag(), 1e-12) << "bin " << k;
    }
}

TEST(FftTest, ComplexInputGivesThePlainLoopsBits)
{
    for (const bool allowAvx2 : {true, false}) {
        for (const std::size_t n : {std::size_t(4), std::size_t(8), std::size_t(2048)}) {
            std::vector<double> re = toDouble(TestAudio::noise(n, 3));
            std::vector<double> im = toDouble(TestAudio::noise(n, 4));
            std::vector<double> expectedRe = re;
            std::vector<double> expectedIm = im;
            plainFft(expectedRe, expectedIm);
            Fft(n, allowAvx2).transform(re.data(), im.data());
            // Vector equality compares every element exactly.
            EXPECT_EQ(re, expectedRe) << "size " << n << ", AVX2 allowed " << allowAvx2;
            EXPECT_EQ(im, expectedIm) << "size " << n << ", AVX2 allowed " << allowAvx2;
        }
    }
}

TEST(FftTest, RealInputLoadedPermutedGivesThePlainLoopsBits)
{
    const std::size_t n = 2048;
    struct Case {
        const char* name;
        std::vector<double> input;
    };
    std::vector<double> withZeros = toDouble(TestAudio::noise(n, 5));
    // Every third sample becomes a zero whose sign alternates by parity: j = 0 gives +0, j = 3
    // gives -0, j = 6 gives +0.
    for (std::size_t j = 0; j < n; j += 3)
        withZeros[j] = (j % 2) ? -0.0 : 0.0;
    const std::vector<Case> cases = {
        {"noise", toDouble(TestAudio::noise(n, 6))},
        {"signed zeros", withZeros},
        {"silence", std::vector<double>(n, 0.0)},
        {"impulse", [n] { std::vector<double> v(n, 0.0); v[1] = 1.0; return v; }()},
    };
    for (const bool allowAvx2 : {true, false}) {
    // One Fft serves all cases, so the const transformPermutedReal must carry nothing from one
    // call to the next.
    const Fft fft(n, allowAvx2);
    for (const Case& c : cases) {
        std::vector<double> expectedRe = c.input;
        // The reference runs with an all-zero imaginary part. If the 12345 filler below were read,
        // the comparison would show it.
        std::vector<double> expectedIm(n, 0.0);
        plainFft(expectedRe, expectedIm);

        std::vector<double> re(n);
        std::vector<double> im(n, 12345.0); // not read
        // Samples are written straight to their permuted slots. The transform then starts from the
        // order plainFft reaches after its bit reversal.
        for (std::size_t j = 0; j < n; ++j)
            re[fft.getPermutedIndex()[j]] = c.input[j];
        fft.transformPermutedReal(re.data(), im.data());
        for (std::size_t k = 0; k < n; ++k) {
            // Vector equality treats +0 and -0 as equal, so sign bits are checked first. ASSERT
            // stops at the first bad bin.
            ASSERT_EQ(std::signbit(re[k]), std::signbit(expectedRe[k])) << c.name << ", bin " << k;
            ASSERT_EQ(std::signbit(im[k]), std::signbit(expectedIm[k])) << c.name << ", bin " << k;
        }
        EXPECT_EQ(re, expectedRe) << c.name;
        EXPECT_EQ(im, expectedIm) << c.name;
    }
    }
}

TEST(FftTest, MagnitudesAreTheLibraryHypotToTheBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pairs cover signed zeros, 3-4-5, values so small or large that squaring would underflow
    // or overflow, an infinite part paired with a finite one, and a NaN paired with a finite one.
    std::vector<double> re = {0.0, -0.0, 3.0, -3.0, 1e-300, 1e300, 1e-160, 5.0, inf, 1.0, nan, 2.0, 1.0, 7.0, 0.0};
    std::vector<double> im = {0.0, 0.0, 4.0, -4.0, 1e-300, 1e300, 3e-161, 1e-20, 1.0, -inf, 1.0, 2.0, 1.0, 0.0, -2.0};
    // Spectrum-like values over many magnitudes and ratios.
    const std::vector<float> a = TestAudio::noise(20000, 8);
    const std::vector<float> b = TestAudio::noise(20000, 9);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The scale runs from 2^-40 to 2^19. Every seventh imaginary part is made 1e-9 times
        // smaller for extreme ratios.
        const double scale = std::ldexp(1.0, static_cast<int>(i % 60) - 40);
        re.push_back(a[i] * scale);
        im.push_back(b[i] * scale * ((i % 7 == 0) ? 1e-9 : 1.0));
    }
    for (const bool allowAvx2 : {true, false}) {
        std::vector<double> out(re.size());
        // magnitudes takes its own element count, so a size-4 Fft handles all 20015 elements.
        Fft(4, allowAvx2).magnitudes(re.data(), im.data(), out.data(), re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            const double expected = std::hypot(re[k], im[k]);
            // NaN never equals itself, so NaN results are checked with isnan instead.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[k])) << "element " << k << ", AVX2 allowed " << allowAvx2;
            else
                ASSERT_EQ(out[k], expected) << "element " << k << ": hypot(" << re[k] << ", " << im[k]
                                            << "), AVX2 allowed " << allowAvx2;
        }
    }
}

} // namespace
} // namespace Halix

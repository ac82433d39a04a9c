#pragma once

// Private to the demo program: the transform behind the beat analyser.

#include <cstddef>
#include <vector>

namespace Halix {

// In-place iterative radix-2 forward FFT (exponent -2*pi*i*j*k/n, unscaled) on split real and
// imaginary arrays.
//
// For finite inputs the results match, bit for bit (signs of zeros aside), the textbook loop:
// bit-reversal permutation by the incremental rule, then stages of block length L = 2, 4, ..., n,
// each block starting with w = 1 and advancing w by repeated complex multiplication with
// (cos(-2*pi/L), sin(-2*pi/L)), each butterfly computing v = x * w as (xr*wr - xi*wi, xr*wi + xi*wr),
// then u + v and u - v. The twiddles come from that same recurrence, once, at construction; the
// vector paths (SSE2, AVX2 where the processor has it) round exactly as scalar code does.
class Fft {
public:
    // size: a power of two, at least 4. allowAvx2 false keeps to the SSE2 path (for comparison).
    explicit Fft(std::size_t size, bool allowAvx2 = true);

    std::size_t getSize() const { return size; }

    // Where input element j goes before transformPermuted: element j is stored at
    // getPermutedIndex()[j]. Loading this way replaces the permutation pass.
    const std::vector<std::size_t>& getPermutedIndex() const { return permutedIndex; }

    // Transforms size elements of re and im in place.
    void transform(double* re, double* im) const;

    // Transforms input that was stored through getPermutedIndex().
    void transformPermuted(double* re, double* im) const;

    // The same for real input: re stored through getPermutedIndex(), im receives the imaginary
    // parts (its content is not read). Same results as transformPermuted with im all +0.
    void transformPermutedReal(double* re, double* im) const;

    // out[k] = std::hypot(re[k], im[k]) for k < count, to the bit, computed several at a time.
    void magnitudes(const double* re, const double* im, double* out, std::size_t count) const;

private:
    // The passes of half length 4 and up.
    void stagesFrom4(double* re, double* im) const;

    std::size_t size;
    bool useAvx2;
    std::vector<std::size_t> permutedIndex;
    std::vector<double> twiddleRe; // per stage of half length h: h values starting at index h - 1
    std::vector<double> twiddleIm;
};

} // namespace Halix

#pragma once

#include <Halix/System/UString.h>

namespace Halix {

// Analyses the music file inputFile (WAV in every PCM and float form, FLAC, Ogg, MP3) and writes
// its beats file to outputFile: tempo, beat grid and the kick, mid and high envelopes.
//
// bpmHint above 0 restricts the tempo search to +-6 % around it; 0 or less, or NaN, means no hint.
// Logs its progress as INFO lines of component "demo" and returns 0. Every failure is an
// ErrorException of component "demo" (resources: the input name, or the output name for the
// output failures, followed by the reason in parentheses where one is known):
//   "Tempo hint out of range (0 to 1000 BPM)."  hint above 1000 (+inf included); checked first
//   "Could not open output beats file for writing."  the output's folder is missing or takes no
//                                              new files, or the output is a folder: checked
//                                              before decoding; or, after the analysis, no file
//                                              can be created next to the output or put in its place
//   "Could not find music file."               no input file (the decoder's reason)
//   "Could not open music file for decoding (BASS_StreamCreateFile)."  an input the decoder
//                                              refuses (its reason), or one that reports no
//                                              channels or no sample rate
//   "Decoded audio is too short to analyze."   fewer than 2048 sample frames
//   "Could not write output beats file."       a write or the close failed
// The output appears only once the analysis has succeeded and is complete: a failed analysis
// leaves no new file and an existing output as it was.
int analyzeBeats(const UString& inputFile, const UString& outputFile, double bpmHint);

} // namespace Halix

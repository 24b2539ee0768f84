#pragma once
// Voice messages arrive as AMR-NB files; the sound player plays WAV.

#include <string>

class ArmFun {
public:
    // Decodes an AMR-NB file ("#!AMR\n" and storage-format frames) into an 8000 Hz, 16-bit,
    // mono WAV file. Relative paths are taken in the resource folders, else the writable
    // directory. A missing file, a bad header or an unwritable WAV logs and stops; frames after
    // a cut-off one are not decoded, but what was decoded stays a valid WAV file.
    static void ArmToWav(const std::string& kAmrPath, const std::string& kWavPath);
};

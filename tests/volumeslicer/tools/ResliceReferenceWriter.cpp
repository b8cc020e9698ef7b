// Writes a random sweep, its settings and the slices of methods 0 and 1 for
// an independent check: <folder>/volume.bin (frames x lines x samples),
// params.txt (name value per line), nearest.bin and trilinear.bin (H x W).
#include "../SyntheticSweep.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: reslice_reference_writer <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    _resliceParams p = SyntheticParams();
    p.resliceAngle = 0.25f;
    p.resliceY = 3.0f;
    p.resliceZ = -0.4f;
    const std::vector<std::uint8_t> volume = RandomVolume(p, 2024);
    Write(folder + "/volume.bin", volume);
    std::ofstream params(folder + "/params.txt");
    params << "elementCount " << p.elementCount << "\npitch " << p.pitch << "\nradius " << p.radius
           << "\nmotorRadius " << p.motorRadius << "\nlines " << p.lines << "\nsamples " << p.samples
           << "\noutputHeight " << p.outputHeight << "\noutputWidth " << p.outputWidth << "\nsamplingFrequency "
           << p.samplingFrequency << "\nframeAngle " << p.frameAngle << "\nframes " << p.framesPerVolume
           << "\nresliceAngle " << p.resliceAngle << "\nresliceY " << p.resliceY << "\nresliceZ " << p.resliceZ
           << "\n";
    for (int method : {0, 1}) {
        p.interpMethod = method;
        const std::vector<std::uint8_t> slice = SliceOf(p, volume);
        if (slice.empty())
            return 1;
        Write(folder + (method == 0 ? "/nearest.bin" : "/trilinear.bin"), slice);
    }
    return 0;
}

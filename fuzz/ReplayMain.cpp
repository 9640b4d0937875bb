// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a fuzz target's corpus without libFuzzer: every file of the
// corpus folder (or of the files and folders named on the command line) is
// fed once to the target's entry point, in name order, each in a buffer of
// exactly its size. A fault aborts the run, as it would the fuzzer.
//
//   fuzz_pool_replay                  the seed corpus of the target
//   fuzz_pool_replay crash-1234 dir/  these inputs

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputs(const std::filesystem::path& where) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(where)) {
        for (const auto& entry : std::filesystem::directory_iterator(where)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(where);
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> wheres;
    for (int k = 1; k < argc; ++k)
        wheres.emplace_back(argv[k]);
    if (wheres.empty())
        wheres.emplace_back(VELMORA_FUZZ_CORPUS);

    int replayed = 0;
    for (const auto& where : wheres) {
        for (const auto& path : inputs(where)) {
            std::ifstream file(path, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
            // A buffer of exactly the input's size, as libFuzzer gives.
            auto buffer = std::make_unique<uint8_t[]>(std::max<size_t>(bytes.size(), 1));
            std::copy(bytes.begin(), bytes.end(), buffer.get());
            std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    // An empty corpus replays nothing and proves nothing.
    return replayed > 0 ? 0 : 1;
}

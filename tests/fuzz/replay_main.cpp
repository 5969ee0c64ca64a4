// Stands in for libFuzzer where it is not built: runs the target over every
// file of a corpus folder, then over mutations of them drawn from a fixed seed,
// so that the same inputs run on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

constexpr size_t kMaxInputSize = 4096;

std::vector<Input> ReadCorpus(const std::filesystem::path& folder) {
  std::vector<Input> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return corpus;
}

// Bytes that most often change a parser's mind: zeros, extremes, digits,
// signs, line feeds and field marks.
uint8_t InterestingByte(std::mt19937& random) {
  static constexpr uint8_t kBytes[] = {0,   1,   0x7f, 0x80, 0xff, '0', '1',
                                       '9', '-', '+',  '\n', '`',  ' '};
  return kBytes[random() % sizeof(kBytes)];
}

void Mutate(Input& input, std::mt19937& random) {
  const int edits = 1 + int(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 5) {
      case 0:
        if (!input.empty()) input[at] = uint8_t(random());
        break;
      case 1:
        if (!input.empty()) input[at] = InterestingByte(random);
        break;
      case 2:
        if (input.size() < kMaxInputSize)
          input.insert(input.begin() + long(at), InterestingByte(random));
        break;
      case 3:
        if (!input.empty()) input.erase(input.begin() + long(at));
        break;
      default:
        input.resize(input.empty() ? 0 : random() % input.size());
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER RUNS\n", argv[0]);
    return 2;
  }
  const std::vector<Input> corpus = ReadCorpus(argv[1]);
  const long runs = std::atol(argv[2]);
  if (corpus.empty()) {
    std::fprintf(stderr, "%s: the corpus is empty\n", argv[1]);
    return 1;
  }
  std::mt19937 random(1);
  for (long run = 0; run < runs; ++run) {
    Input input = corpus[size_t(run) % corpus.size()];
    if (run >= long(corpus.size())) Mutate(input, random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%ld inputs from %zu seeds ran clean\n", runs, corpus.size());
  return 0;
}

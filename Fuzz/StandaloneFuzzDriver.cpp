// The driver of a fuzz target outside libFuzzer: it runs the target over its seed corpus and then
// over a fixed number of inputs made from the corpus by small, seeded mutations, so that every
// test run repeats exactly. It takes libFuzzer's spelling of the few options it knows:
//     TARGET [-runs=N] [-seed=S] [-max_len=L] CORPUS_FOLDER_OR_FILE...
// A finding ends the program the way the target ends it (abort, sanitizer report); the driver
// prints the input first, so that it can be added to the corpus.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Present in the sanitizer builds: runs before a sanitizer ends the program with its report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Input = std::string;

// Bytes that the project's formats give meaning to.
const char Interesting[] = "[]{}\",:\\-+.eE0129 \n\rtfnuxyz";
// Whole words of those formats, inserted as they are.
const char* const Words[] = {"\"s\"",        "\"i\"",
                             "\"d\"",        "\"a\"",
                             "\"o\"",        "\"n\"",
                             "\"u\"",        "\"b\"",
                             "null",         "true",
                             "false",        "1e400",
                             "-0",           "\"NaN\"",
                             "\"Infinity\"", "[[[[",
                             "]]]]",         "\"x\":",
                             "\\u0000",      "\\ud800",
                             "2147483648",   "18446744073709551616"};

const Input* current = nullptr;

// Prints the input that is running when the target fails.
void PrintInput()
{
    if (current == nullptr)
        return;
    std::fprintf(stderr, "\nfuzz driver: the input that failed (%zu bytes, hexadecimal):\n", current->size());
    for (unsigned char c : *current)
        std::fprintf(stderr, "%02x", c);
    std::fprintf(stderr, "\n");
}

void ReportInput(int)
{
    PrintInput();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void Run(const Input& input)
{
    current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    current = nullptr;
}

Input Mutate(const std::vector<Input>& corpus, std::mt19937_64& random, std::size_t maxLength)
{
    auto below = [&random](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(random() % n); };
    Input input = corpus.empty() ? Input() : corpus[below(corpus.size())];
    const std::size_t steps = 1 + below(6);
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t at = below(input.size() + 1);
        switch (below(8)) {
        case 0:  // flip a bit
            if (!input.empty())
                input[below(input.size())] ^= char(1u << below(8));
            break;
        case 1:  // any byte
            if (!input.empty())
                input[below(input.size())] = char(random());
            break;
        case 2:  // a byte of meaning
            input.insert(at, 1, Interesting[below(sizeof Interesting - 1)]);
            break;
        case 3:  // a word of meaning
            input.insert(at, Words[below(std::size(Words))]);
            break;
        case 4:  // drop a piece
            input.erase(at, below(16));
            break;
        case 5: {  // repeat a piece
            const Input piece = input.substr(at, below(32));
            for (std::size_t times = below(8); times > 0; --times)
                input.insert(at, piece);
            break;
        }
        case 6:  // a piece of another input
            if (!corpus.empty()) {
                const Input& other = corpus[below(corpus.size())];
                const std::size_t from = below(other.size() + 1);
                input.insert(at, other.substr(from, below(64)));
            }
            break;
        default:  // cut the end
            input.resize(at);
            break;
        }
    }
    if (input.size() > maxLength)
        input.resize(maxLength);
    return input;
}

bool ReadFile(const std::filesystem::path& path, Input* input)
{
    std::ifstream file(path, std::ios::binary);
    input->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t runs = 0;
    std::uint64_t seed = 1;
    std::size_t maxLength = 4096;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("-runs=", 0) == 0)
            runs = std::strtoull(argument.c_str() + 6, nullptr, 10);
        else if (argument.rfind("-seed=", 0) == 0)
            seed = std::strtoull(argument.c_str() + 6, nullptr, 10);
        else if (argument.rfind("-max_len=", 0) == 0)
            maxLength = std::strtoull(argument.c_str() + 9, nullptr, 10);
        else if (!argument.empty() && argument[0] == '-')
            std::cerr << "fuzz driver: " << argument << " is ignored outside libFuzzer\n";
        else
            paths.emplace_back(argument);
    }
    std::signal(SIGABRT, ReportInput);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(PrintInput);

    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : paths) {
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    // The same order on every machine.
    std::sort(files.begin(), files.end());
    std::vector<Input> corpus;
    for (const std::filesystem::path& file : files) {
        Input input;
        if (!ReadFile(file, &input)) {
            std::cerr << "fuzz driver: cannot read " << file << "\n";
            return 2;
        }
        Run(input);
        corpus.push_back(std::move(input));
    }
    std::mt19937_64 random(seed);
    for (std::size_t run = 0; run < runs; ++run)
        Run(Mutate(corpus, random, maxLength));
    std::cerr << "fuzz driver: " << corpus.size() << " corpus inputs and " << runs << " generated inputs, no finding\n";
    return 0;
}

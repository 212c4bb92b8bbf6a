// Log redaction on long texts, each size in KiB as the argument, against a
// bare walk that reads every byte and writes the text out again (the least
// any redaction does):
//  - JsonKeys: a line of `"key":` repeated, every value a secret's;
//  - QueryPairs: a stream address of `p=a&` pairs (as a camera's
//    GetStreamUri answer may be), through Address;
//  - Secrets: a line of `password=Lantern42 ` repeated;
//  - Brackets: a line of `pw[0][]=Lantern42 ` repeated, every name read back
//    over its brackets;
//  - Sections: a line of secret elements whose text is a comment and a CDATA
//    section, every one hidden whole;
//  - Plain: a line of ordinary log text with addresses and parameters that
//    are no secrets.
// The rate is bytes per second; the ratios at the end compare each with the
// bare walk over the same text. A cost in proportion to the text keeps the
// ratio the same at every size.
#include "BenchMain.h"
#include "platform/CLogRedaction.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

std::string Repeated(const std::string &piece, size_t bytes, const std::string &head = std::string())
{
    std::string text = head;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

const std::string &Text(const std::string &kind, int kib)
{
    static std::map<std::string, std::string> texts;
    const std::string key = kind + "/" + std::to_string(kib);
    auto found = texts.find(key);
    if (found != texts.end()) {
        return found->second;
    }
    const size_t bytes = static_cast<size_t>(kib) * 1024;
    std::string text;
    if (kind == "JsonKeys") {
        text = Repeated("\"key\":", bytes);
    } else if (kind == "QueryPairs") {
        text = Repeated("p=a&", bytes, "rtsp://127.0.0.2:554/ch0/0?");
    } else if (kind == "Secrets") {
        text = Repeated("password=Lantern42 ", bytes);
    } else if (kind == "Brackets") {
        text = Repeated("pw[0][]=Lantern42 ", bytes);
    } else if (kind == "Sections") {
        text = Repeated("<Password><!-- c --><![CDATA[Lantern42]]></Password>", bytes);
    } else {
        text = Repeated("Pelvane: stream 3 of channel 0/1 from rtsp://127.0.0.2:554/ch0/0?channel=1&subtype=0 "
                        "passive=1 keyframe=25 user=admin: 0 ",
            bytes);
    }
    return texts.emplace(key, std::move(text)).first->second;
}

// What the bare walk does with a text: every byte read and written once.
std::string BareWalk(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t separators = 0;
    for (const char c : text) {
        separators += c == '=' || c == ':';
        out += c;
    }
    benchmark::DoNotOptimize(separators);
    return out;
}

void Redact(benchmark::State &state, const std::string &kind)
{
    const std::string &text = Text(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string out = kind == "QueryPairs" ? CLogRedaction::Address(text) : CLogRedaction::Line(text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void Bare(benchmark::State &state, const std::string &kind)
{
    const std::string &text = Text(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string out = BareWalk(text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

const int kSizes[] = { 64, 1024, 4096 };

void Sizes(benchmark::internal::Benchmark *benchmark)
{
    for (const int kib : kSizes) {
        benchmark->Arg(kib);
    }
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(Bare, JsonKeys, std::string("JsonKeys"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, JsonKeys, std::string("JsonKeys"))->Apply(Sizes);
BENCHMARK_CAPTURE(Bare, QueryPairs, std::string("QueryPairs"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, QueryPairs, std::string("QueryPairs"))->Apply(Sizes);
BENCHMARK_CAPTURE(Bare, Secrets, std::string("Secrets"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, Secrets, std::string("Secrets"))->Apply(Sizes);
BENCHMARK_CAPTURE(Bare, Brackets, std::string("Brackets"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, Brackets, std::string("Brackets"))->Apply(Sizes);
BENCHMARK_CAPTURE(Bare, Sections, std::string("Sections"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, Sections, std::string("Sections"))->Apply(Sizes);
BENCHMARK_CAPTURE(Bare, Plain, std::string("Plain"))->Apply(Sizes);
BENCHMARK_CAPTURE(Redact, Plain, std::string("Plain"))->Apply(Sizes);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        for (const char *kind : { "JsonKeys", "QueryPairs", "Secrets", "Brackets", "Sections", "Plain" }) {
            for (const int kib : kSizes) {
                const std::string sized = std::string(kind) + "/" + std::to_string(kib);
                const std::string ours = "Redact/" + sized;
                const std::string bare = "Bare/" + sized;
                const auto rate = reporter.Rate(ours);
                const auto floor = reporter.Rate(bare);
                if (rate && floor) {
                    std::printf("%s: %.1f MiB/s, %.2f x the time of %s\n", ours.c_str(), *rate / (1024 * 1024),
                        *floor / *rate, bare.c_str());
                }
            }
        }
    });
}

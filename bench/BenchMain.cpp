// The benchmarks' main: Google Benchmark's own, with the vector tier each run used
// written after its label (and OpenCV's tier after the label of OpenCV's side), so
// that a table from a capped run says what it measured. CORVELLA_MAX_ISA caps our
// tier and OPENCV_CPU_DISABLE OpenCV's; bench/README.md says how to run each tier.
#include "imaging/SxVectorPaths.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/core/utility.hpp>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
std::string openCvTier()
{
#if CORVELLA_HAVE_OPENCV
    // OpenCV's own check reflects OPENCV_CPU_DISABLE.
    if (cv::checkHardwareSupport (CV_CPU_AVX512_SKX))
        return "avx512";
    if (cv::checkHardwareSupport (CV_CPU_AVX2))
        return "avx2";
    return "sse2";
#else
    return {};
#endif
}

bool isOpenCvSide (const std::string& name)
{
    std::string lower (name);
    std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return lower.find ("opencv") != std::string::npos;
}

/** Hands every run to the reporter the command line asked for, its label ending in the tier. */
class TierLabels final : public benchmark::BenchmarkReporter
{
public:
    explicit TierLabels (std::unique_ptr<benchmark::BenchmarkReporter> r) : inner (std::move (r)) {}

    bool ReportContext (const Context& context) override
    {
        inner->SetOutputStream (&GetOutputStream());
        inner->SetErrorStream (&GetErrorStream());
        return inner->ReportContext (context);
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        auto labelled = runs;
        for (auto& run : labelled)
        {
            if (run.report_label.find ('[') != std::string::npos)
                continue; // a run that set its own tier says so itself
            const std::string tier = isOpenCvSide (run.benchmark_name()) && ! openCv.empty() ? "OpenCV " + openCv : ours;
            run.report_label += (run.report_label.empty() ? "[" : " [") + tier + "]";
        }
        inner->ReportRuns (labelled);
    }

    void Finalize() override { inner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    const std::string ours = sxVectorWidthName (sxVectorWidth()), openCv = openCvTier(); // fixed at start by the two switches
};

/** The reporter a format flag asks for ("--benchmark_format=" or "--benchmark_out_format="),
    or null when the flag is not given. */
std::unique_ptr<benchmark::BenchmarkReporter> reporterNamed (int argc, char** argv, const std::string& flag)
{
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i] == flag + "json")
            return std::make_unique<benchmark::JSONReporter>();
        if (argv[i] == flag + "csv")
            return std::make_unique<benchmark::CSVReporter>();
        if (argv[i] == flag + "console")
            return std::make_unique<benchmark::ConsoleReporter> (benchmark::ConsoleReporter::OO_None);
    }
    return nullptr;
}

std::unique_ptr<benchmark::BenchmarkReporter> reporterFor (int argc, char** argv)
{
    if (auto named = reporterNamed (argc, argv, "--benchmark_format="))
        return named;
    const auto options = isatty (STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
    return std::make_unique<benchmark::ConsoleReporter> (options);
}

/** The reporter for "--benchmark_out=": the file gets the same tier labels as the screen.
    Google Benchmark writes JSON there unless "--benchmark_out_format=" says otherwise. */
std::unique_ptr<benchmark::BenchmarkReporter> fileReporterFor (int argc, char** argv)
{
    const bool toFile = std::any_of (argv + 1, argv + argc, [] (const char* a) { return std::strncmp (a, "--benchmark_out=", 16) == 0; });
    if (! toFile)
        return nullptr;
    if (auto named = reporterNamed (argc, argv, "--benchmark_out_format="))
        return named;
    return std::make_unique<benchmark::JSONReporter>();
}
} // namespace

int main (int argc, char** argv)
{
    auto inner = reporterFor (argc, argv);
    auto innerFile = fileReporterFor (argc, argv);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::AddCustomContext ("corvella_isa", std::string (sxVectorWidthName (sxVectorWidth())) + " (processor: "
                                                     + sxVectorWidthName (sxProcessorVectorWidth()) + ")");
#if CORVELLA_HAVE_OPENCV
    benchmark::AddCustomContext ("opencv_isa", openCvTier());
#endif
    TierLabels reporter (std::move (inner));
    if (innerFile != nullptr)
    {
        TierLabels fileReporter (std::move (innerFile));
        benchmark::RunSpecifiedBenchmarks (&reporter, &fileReporter);
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks (&reporter);
    }
    benchmark::Shutdown();
    return 0;
}

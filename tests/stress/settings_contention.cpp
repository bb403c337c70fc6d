// Saves and loads the settings file beside this executable through the real
// engine, ITERATIONS times, while another copy of the program does the same:
// every outcome must be a flag of 0 or 1 or the documented file error, and the
// file, whenever it can be read, holds 0 or 1 byte of value 0 or 1.
// Portable: the engine and the platform headers, no operating-system header.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "TCorvane.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FileStream.h"

namespace {

bool StartsWith(const String& s, const String& prefix) { return s.rfind(prefix, 0) == 0; }

int Fail(const String& what) {
    std::printf("FAIL %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: settings_contention ITERATIONS ID\n");
        return 2;
    }
    const long iterations = std::strtol(argv[1], nullptr, 10);
    const int id = std::atoi(argv[2]);
    try {
        TImage image(nullptr);
        std::unique_ptr<TCorvane> engine;
        // The constructor loads too; the other copy may hold the file just then.
        for (int attempt = 0; !engine; ++attempt) {
            try {
                engine = std::make_unique<TCorvane>(&image, false, TCorvane::SettingsSource::File);
            } catch (const EFOpenError& e) {
                if (attempt > 100000) return Fail("no engine after 100000 attempts: " + e.Message());
            }
        }
        const String path = engine->SettingsPath();
        const String openError = "Cannot open file \"" + ExpandFileName(path) + "\". ";
        const String createError = "Cannot create file \"" + ExpandFileName(path) + "\". ";
        long saves = 0, loads = 0, createErrors = 0, openErrors = 0, reads = 0, emptyReads = 0, readErrors = 0;
        for (long i = 0; i < iterations; ++i) {
            const bool flag = ((i / 3) + id) % 2 != 0;
            engine->SetRotation(flag);
            try {
                engine->SaveSettings();
                ++saves;
            } catch (const EFCreateError& e) {
                if (!StartsWith(e.Message(), createError)) return Fail("save: " + e.Message());
                ++createErrors;
            }
            if (engine->GetRotation() != flag) return Fail("saving changed the flag");
            try {
                engine->LoadSettings();
                ++loads;
            } catch (const EFOpenError& e) {
                if (!StartsWith(e.Message(), openError)) return Fail("load: " + e.Message());
                ++openErrors;
            }
            // The raw file, opened the way the program opens it.
            try {
                TFileStream file(path, fmOpenRead);
                unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
                const int n = file.Read(bytes, 4);
                if (n > 1) return Fail("the file holds " + std::to_string(n) + " bytes");
                if (n == 1 && bytes[0] > 1) return Fail("the file holds byte " + std::to_string(bytes[0]));
                ++reads;
                if (n == 0) ++emptyReads;
            } catch (const EFOpenError& e) {
                if (!StartsWith(e.Message(), openError)) return Fail("raw read: " + e.Message());
                ++readErrors;
            }
        }
        std::printf("saves %ld create-errors %ld loads %ld open-errors %ld reads %ld empty-reads %ld read-errors %ld\n",
                    saves, createErrors, loads, openErrors, reads, emptyReads, readErrors);
    } catch (const Exception& e) {
        return Fail("exception " + e.Message());
    } catch (const std::exception& e) {
        return Fail(String("foreign exception ") + e.what());
    }
    return 0;
}

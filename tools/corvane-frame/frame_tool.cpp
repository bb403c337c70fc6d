// corvane-frame's work: renders frame FRAME of a fresh process at a given size
// through the engine (its bands and worker threads) and writes it.
// Uses the engine and the portable platform headers only.
#include "frame_tool.h"

#include "AnimationState.h"
#include "TCorvane.h"
#include "frame_options.h"
#include "image_files.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"

namespace corvane::frame {

int RunFrameTool(const std::vector<std::string>& args, std::FILE* errors) {
    std::string error;
    const auto options = ParseFrameOptions(args, error);
    if (!options) {
        std::fprintf(errors, "corvane-frame: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    try {
        TImage image(nullptr);
        image.SetBounds(0, 0, options->width, options->height);
        TCorvane engine(&image, false, TCorvane::SettingsSource::Caller);
        engine.SetRotation(options->rotation);
        engine.ResizeBitmap();
        SeekAnimationState(AnimationStateAtFrame(options->frame));
        engine.RenderFrame();

        TBitmap* bitmap = image.Picture()->Bitmap();
        std::vector<const std::uint32_t*> rows(static_cast<std::size_t>(options->height));
        for (int r = 0; r < options->height; ++r)
            rows[static_cast<std::size_t>(r)] = static_cast<const std::uint32_t*>(bitmap->ScanLine(r));
        error = options->kind == OutputKind::Png ? WritePng(options->output, options->width, options->height, rows.data())
                                                 : WriteRawRows(options->output, options->width, options->height, rows.data());
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        std::fprintf(errors, "corvane-frame: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace corvane::frame

// The frame engine: renders the field pattern into an image control's frame
// bitmap with one band worker per processor, holds the rotation flag and its
// settings file, and drives itself from a 40 ms timer. Depends on the portable
// platform headers only, never on an operating-system header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"
#include "platform/Timer.h"

class TCorvane {
public:
    // Where the rotation flag comes from: the settings file beside the
    // executable (Windows), or the caller's SetRotation (the Linux programs,
    // whose option is on their command line; the file is never touched).
    // Every program states its choice: there is no default.
    enum class SettingsSource { File, Caller };
    // Reads the settings file (from File) and creates the animation timer,
    // enabled or not. Raises EFOpenError when the settings file exists but
    // cannot be opened, and EOutOfResources when the timer cannot be armed.
    TCorvane(TImage* image, bool timerEnabled, SettingsSource settings);
    ~TCorvane();
    TCorvane(const TCorvane&) = delete;
    TCorvane& operator=(const TCorvane&) = delete;

    // Renders one frame with the animation state as it stands, then advances
    // the state and invalidates the image control. Raises EThread when a
    // worker cannot be created or waited for; every worker already started is
    // joined first, and the state is left as it was.
    void RenderFrame();
    // The same for several images, each at its own size: every one shows the
    // state as it stands, then the state advances once and each image is
    // invalidated. An empty list renders nothing and leaves the state as it
    // was. Raises as RenderFrame; images done before a failure keep their frame.
    void RenderFrame(const std::vector<TImage*>& images);

    // Makes the frame bitmap as large as the image control, 32 bits per pixel.
    void ResizeBitmap();

    // Whether frames without rotation are made from their upper half (the
    // row fillers' choice, corvane::FlatFramesMirrored); tests and benchmarks
    // set it to render both ways on any processor.
    bool GetMirrorFlatFrames() const { return FMirrorFlatFrames; }
    void SetMirrorFlatFrames(bool mirror) { FMirrorFlatFrames = mirror; }

    bool GetRotation() const { return FRotation != 0; }
    void SetRotation(bool rotation) { FRotation = rotation ? 1 : 0; }

    // Reads the flag from the settings file (only the constructor calls it).
    void LoadSettings();
    // Writes the flag as one byte. Raises EFCreateError "Cannot create file
    // "%s". %s", and EWriteError "Stream write error" when the byte cannot be
    // written or the file cannot be closed (the file may then be left empty).
    void SaveSettings();

    // Fills rows firstRow .. lastRow - 1 of the frame bitmap. Runs on a worker.
    void RenderBand(std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow);
    // The same into another image than the engine's own.
    void RenderBand(TImage* image, std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow);
    // Without rotation: fills rows firstRow .. lastRow - 1, none below the
    // centre row, and after each its partner below the centre, row
    // 2 * (height / 2) - r, which holds the same words end for end. Stops, as
    // RenderBand does, at the first of its rows the bitmap lacks; partners
    // the bitmap lacks are passed over. Runs on a worker.
    void RenderBandAndMirror(TImage* image, std::int32_t phase, std::int32_t firstRow, std::int32_t lastRow);

    // The settings file's full path, worked out once at construction.
    const String& SettingsPath() const { return FIniFile; }
    // The timer the engine created; owned by the application object.
    TTimer* Timer() const { return FTimer; }
    int ThreadCount() const { return FThreadCount; }

    // The band worker: renders one band of one frame, then ends.
    class CThread final : public TThread {
    public:
        // `mirrored`: the band is rows above the centre, each filled with its partner (RenderBandAndMirror).
        CThread(TCorvane* engine, TImage* image, std::int32_t phase, float angle, std::int32_t firstRow,
                std::int32_t lastRow, bool mirrored);
        ~CThread() override;

    protected:
        void Execute() override;

    private:
        TCorvane* FEngine;
        TImage* FImage;
        std::int32_t FPhase;
        float FAngle;
        std::int32_t FFirstRow;
        std::int32_t FLastRow;
        bool FMirrored;
    };

private:
    void TimerTick(TObject* sender);
    // Renders the state into one image with one band per worker.
    void RenderImage(TImage* image, std::int32_t phase, float angle);
    // Joins and deletes the workers in slots 0 .. count - 1, in order. Every
    // one is joined even when a wait fails; the first failure is raised after.
    void JoinWorkers(int count);

    std::int32_t FThreadCount;
    std::uint8_t FRotation = 1;
    bool FMirrorFlatFrames;
    CThread** FThreads = nullptr;
    TImage* FImage;
    TTimer* FTimer = nullptr;
    String FIniFile;
    std::shared_ptr<TCorvane*> FTimerLink;  // cut when the engine is deleted
};

// The settings file's path for an executable: its directory, one delimiter, "Corvane.ini".
String SettingsPathFor(const String& exeName);

// The band of rows that worker k of n renders for an image of the given height.
struct RowBand {
    std::int32_t first;
    std::int32_t last;
};
RowBand BandRows(std::int32_t height, std::int32_t k, std::int32_t n);
// Without rotation: the rows at and above the centre that worker k of n
// renders, each with its partner below (RenderBandAndMirror). The rows
// 0 .. height / 2 are split as BandRows splits a whole image.
RowBand MirroredBandRows(std::int32_t height, std::int32_t k, std::int32_t n);

// Makes an image control's frame bitmap as large as the control, 32 bits per
// pixel, in one step (ResizeBitmap's result for the engine's own image, with
// one allocation instead of two). Raises EOutOfResources and changes nothing
// when the size cannot be had.
void FitBitmapToImage(TImage* image);

// The program entry: chooses the run mode, titles the application, creates
// the one window of that mode and runs the message loop. Sees only portable
// headers; the command line comes from ParamStr, not from main's arguments.
#include "CorvaneU1.h"
#include "CorvaneU2.h"
#include "CorvaneU3.h"
#include "RunMode.h"
#include "SaverCovers.h"
#include "platform/DpiAwareness.h"
#include "platform/Forms.h"

// A program of the GUI subsystem on Windows (no console): its C runtime
// calls main all the same.
int main() {
    const RunMode mode = SelectRunMode(ParamCount(), ParamStr(1));
    try {
        // The saver draws every physical pixel of the monitor: it says so before
        // any window exists. The preview and the dialog keep the system's default.
        if (mode == rmSaver) platform::DeclarePerMonitorDpiAwareness();
        Application->Initialize();
        Application->SetTitle("Corvane XE");
        switch (mode) {
            case rmSaver: {
                Application->CreateForm(Form1);
                // The other monitors show the saver's own animation, rendered with its frame.
                TFrameSharing sharing;
                if (TCorvane* engine = Form1->Engine)
                    sharing = {[engine](const std::vector<TImage*>& images) { engine->RenderFrame(images); },
                               FitBitmapToImage};
                new TSaverCovers(Application, Form1, Form1->Image1, Form1->Pause, sharing);
                break;
            }
            case rmPreview: Application->CreateForm(Form2); break;
            case rmSettings: Application->CreateForm(Form3); break;
        }
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        try {
            throw Exception(String());
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    }
    return Application->ExitCode();
}

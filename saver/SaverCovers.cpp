// The covers over the monitors that the full-screen saver does not fill.
// Portable: platform headers only, no operating-system header.
#include "SaverCovers.h"

#include <algorithm>

TSaverCover::TSaverCover(TComponent* owner, const TMonitor& monitor, TForm* saver, TControl* saverControl)
    : TForm(owner, "TSaverCover"), FMonitor(monitor) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesigned);
    SetBounds(monitor.Left, monitor.Top, monitor.Width, monitor.Height);
    SetClientWidth(monitor.Width);
    SetClientHeight(monitor.Height);
    SetColor(clBlack);
    SetCaption("Cover");
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    Image1->SetCursor(crNone);
    // The saver's control sees the event at the place it has on the desktop,
    // in its own coordinates (outside its bounds, as the pointer is).
    const auto toSaver = [this, saver, saverControl](int& x, int& y) {
        x += Left() + Image1->Left() - saver->Left() - saverControl->Left();
        y += Top() + Image1->Top() - saver->Top() - saverControl->Top();
    };
    Image1->OnMouseDown = [saverControl, toSaver](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        toSaver(x, y);
        if (saverControl->OnMouseDown) saverControl->OnMouseDown(saverControl, button, shift, x, y);
    };
    Image1->OnMouseMove = [saverControl, toSaver](TObject*, TShiftState shift, int x, int y) {
        toSaver(x, y);
        if (saverControl->OnMouseMove) saverControl->OnMouseMove(saverControl, shift, x, y);
    };
    OnKeyDown = [saver](TObject*, std::uint16_t& key, TShiftState shift) {
        if (saver->OnKeyDown) saver->OnKeyDown(saver, key, shift);
    };
    FinishConstruction();
}

TSaverCovers::TSaverCovers(TComponent* owner, TForm* saver, TControl* saverControl)
    : TComponent(owner), FSaver(saver), FSaverControl(saverControl), FSaverShow(saver->OnShow) {
    Layout();
    // The covers come up with the saver, just before it, so that the saver,
    // shown last, is the active window.
    saver->OnShow = [this](TObject* sender) {
        if (FSaverShow) FSaverShow(sender);
        for (TSaverCover* cover : FCovers) cover->Show();
    };
    Screen->OnDisplayChange = [this](TObject*) { Layout(); };
}

TSaverCovers::~TSaverCovers() {
    Screen->OnDisplayChange = nullptr;
    FSaver->OnShow = FSaverShow;
    // The covers are owned by this component and go with it, hidden first.
}

void TSaverCovers::Layout() {
    std::vector<TMonitor> wanted;
    for (const TMonitor& m : Screen->Monitors())
        if (!m.Primary && m.Width > 0 && m.Height > 0) wanted.push_back(m);
    // Covers over monitors that are gone, or that another program moved off
    // their monitor, are dropped; a still-good cover stays where it is.
    for (auto it = FCovers.begin(); it != FCovers.end();) {
        TSaverCover* cover = *it;
        const TMonitor& m = cover->Monitor();
        const auto same = std::find(wanted.begin(), wanted.end(), m);
        const bool inPlace = cover->Left() == m.Left && cover->Top() == m.Top && cover->Width() == m.Width &&
                             cover->Height() == m.Height;
        if (same != wanted.end() && inPlace) {
            wanted.erase(same);
            ++it;
        } else {
            it = FCovers.erase(it);
            cover->BeforeDestruction();
            delete cover;
        }
    }
    for (const TMonitor& m : wanted) {
        TSaverCover* cover = nullptr;
        try {
            cover = new TSaverCover(this, m, FSaver, FSaverControl);
            if (FSaver->Visible()) cover->Show();
        } catch (...) {
            // No cover for this monitor now; the saver goes on without it.
            if (cover) {
                cover->BeforeDestruction();
                delete cover;
            }
            continue;
        }
        FCovers.push_back(cover);
    }
}

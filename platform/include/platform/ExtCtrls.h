// The panel: a windowed container with a bevelled edge; its alClient
// children fill it inside the edge. Portable header.
#pragma once

#include "StdCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWindowedControl {
public:
    explicit TPanel(TComponent* owner) : TWindowedControl(owner) {}

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return FBevelWidth; }

    // The area inside the bevels.
    void GetAlignRect(int& left, int& top, int& width, int& height) const override;

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
};

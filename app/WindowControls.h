#pragma once

namespace pelomir {

class CircleGuide;
class SkinButton;
class SkinEdit;
class SkinFrame;
class SkinLabel;
class SkinPicture;
class SkinWindow;

// The main window's controls by what they are for. Their object names are the names of the
// window description (按钮EX1 ...), by which tests and screen readers find them.
struct WindowControls {
    SkinWindow* window = nullptr;
    SkinFrame* skin = nullptr;
    SkinButton* close = nullptr;
    SkinButton* import = nullptr;
    SkinButton* iconImport = nullptr;
    SkinButton* download = nullptr;
    SkinButton* save = nullptr;
    SkinLabel* hint = nullptr;
    SkinEdit* number = nullptr;
    SkinPicture* avatar = nullptr;
    SkinPicture* icon = nullptr;
    CircleGuide* guide = nullptr; // drawn over the avatar while the icon moves
};

} // namespace pelomir

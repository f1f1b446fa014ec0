#pragma once

// Property numbers of the controls. 0 to 7 are common to every kind; a kind's
// own properties follow from 8.
namespace pelomir::prop {

inline constexpr int Left = 0;
inline constexpr int Top = 1;
inline constexpr int Width = 2;
inline constexpr int Height = 3;
inline constexpr int Tag = 4;
inline constexpr int Visible = 5;
inline constexpr int Disabled = 6;
inline constexpr int MousePointer = 7;

// 编辑框EX
inline constexpr int EditText = 8;

// 图片框EX
inline constexpr int Picture = 12;

// 通用对话框
inline constexpr int DialogType = 8;
inline constexpr int DialogTitle = 9;
inline constexpr int DialogFileName = 10;
inline constexpr int DialogFilter = 11;
inline constexpr int DialogInitialFilter = 12;
inline constexpr int DialogInitialDirectory = 13;
inline constexpr int DialogDefaultExtension = 14;
inline constexpr int DialogPromptToCreate = 15;
inline constexpr int DialogFileMustExist = 16;
inline constexpr int DialogPromptToOverwrite = 17;
inline constexpr int DialogPathMustExist = 18;
inline constexpr int DialogKeepCurrentDirectory = 19;

} // namespace pelomir::prop

namespace pelomir::msg {

// Messages understood by a control's window handle.
inline constexpr unsigned NonClientLeftButtonDown = 161;
inline constexpr unsigned long HitCaption = 2;

} // namespace pelomir::msg

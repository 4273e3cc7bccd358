#pragma once
// The shell's item takes the home screen over: the date row and every other item are
// switched off in the home screen's settings, and the home screen is told to read
// them again.
namespace Trelin::Today {

class ScreenTakeover {
public:
    // True when at least one other item was switched off.
    static bool Run();
};

} // namespace Trelin::Today

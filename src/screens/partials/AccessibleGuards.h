#pragma once
// Accessible interfaces for the containers whose own interface in this Qt answers `child(i)`
// without checking `i`. A screen reader that asks with a count it read a moment before (a scroll
// bar that has just gone) would make Qt read past its list and the program die on what lies
// there. Installed once at start-up, before any window.
void installAccessibleGuards();

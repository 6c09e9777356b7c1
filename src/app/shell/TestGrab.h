// TestGrab: for the program's end-to-end test. When the environment names a
// file in KAVIO_TEST_GRAB, the program waits until its front folder window
// has every visible thumbnail, or a picture window in front shows its
// picture, saves a picture of that window there (PNG),
// writes what the window shows beside it (the same name + ".txt": the
// window's title, its folder, the tab titles, its menu titles and the
// Picture menu's plug-ins) and then quits the normal way.
// After 60 s without a finished window it quits all the same, without a
// picture. Nothing happens without the variable.
//
// Main thread only.
#pragma once

#include <functional>

namespace kavio::TestGrab {

// Starts waiting when KAVIO_TEST_GRAB is set; `quit` runs the quit path.
void StartIfAsked(std::function<void()> quit);

// The end-to-end journeys' look at the windows: when KAVIO_TEST_PROBE names a
// file, the program looks for that name + ".ask" ten times a second; once it
// is there, it writes the file (whole, through a temporary) with what every
// visible top-level window shows, then removes the ".ask" file. The first
// line, "longest_block=<ms>", is the longest the main thread kept its event
// loop waiting since the previous answer (or the start), as a
// UIBlockingRecorder ticking every 10 ms saw it (over at most the last
// minute), up to the answer itself; the recorder starts afresh with each
// answer. Then one block a window: "window=<title>", then indented lines
// "class=", "geometry=x,y,w,h" (the screen's coordinates, as the program
// believes them), "xid=" (its X window's id), "active=1", for a picture window
// "picture=<w>x<h>" (the size of the picture its view shows, none while
// there is none), "dragging=1" while a drag started
// in it has not ended, "dragover=<class>" for the widget in it that a drag is
// over (where the drag's last enter or move event went), for a folder window
// "folder=", "tab=" and "selected=" (the selected items' names), and the
// texts of its visible labels, fields, buttons and list or table rows
// ("label=", "edit=", "button=" (a button without text by "#" and its
// object's name), "check=", "combo=", "slider=" (value of
// minimum..maximum), "list=" (a list or tree, by class), "item=" (its rows;
// in a tree also the rows below expanded ones, in the order they show),
// "chosen=" (its selected rows), "cell=" (a cell of a folder window's grid as
// last painted, by its item's name), "toolbar=" (a folder window's toolbar,
// by its number of items), "tool=" (an item of the toolbar, by the name of
// what it stands for), "tabbar=", "tabitem=" (a tab of a folder or picture
// window's tab bar, by its title), and the menus' "menu=", "action=",
// "disabled="), each followed by "@x,y,w,h", where it lies on the screen. A
// window's block holds its own widgets only, not those of a dialog parented
// to it. Nothing happens without the variable.
void StartProbeIfAsked();

} // namespace kavio::TestGrab

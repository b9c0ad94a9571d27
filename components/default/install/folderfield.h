#pragma once

// The installation folder page's rules (docs/install.md, "Installer pages"). Plain C++: the host
// tests compile it too.

#include <string>
#include <string_view>

// A typed folder made usable: blanks around it dropped, "/" read as "\", trailing "\" dropped (a
// drive root keeps its own). Empty when it is no full path ("C:\..." or "\\server\share...") or
// holds a character Windows refuses in a path (< > " | ? * :, a control character).
std::u16string NormalFolder(std::u16string_view typed);

// What Browse puts into the field for the folder `chosen` in the folder dialog: the last part
// of the `proposed` folder below it ("C:\Apps" with "C:\Program Files\Hello" gives
// "C:\Apps\Hello"), unless `chosen` ends with that part already (ASCII letters in any case).
std::u16string BrowsedFolder(std::u16string_view chosen, std::u16string_view proposed);

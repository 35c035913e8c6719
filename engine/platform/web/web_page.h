#pragma once
// What the web shell asks of the page around it (web/index.html, web/pre.js): its address,
// its console, new tabs, the phone's vibrator and network state, and the data folder kept
// in the browser's IndexedDB. Only the web build compiles this.

#include <string>
#include <string_view>

namespace engine::Web {

// The data folder: an IndexedDB-backed mount that the page fills before the game starts.
inline constexpr const char* kDataDir = "/data";

// The value of `name` in the page's address (`?trace=1&ads=succeed`); empty when absent.
std::string QueryParam(std::string_view name);
// One line on the browser's console (console.log), as it is.
void ConsoleLine(std::string_view line);
// Opens `url` in a new tab, with no way back to this page.
void OpenUrl(const std::string& url);
// navigator.onLine: false only when the browser knows it is offline.
bool Online();
// navigator.vibrate where the browser has it.
void Vibrate(int milliseconds);

// Writes the data folder to IndexedDB now (one transaction for every changed file, so a
// reload finds all of a save or none of it). Overlapping requests are queued.
void FlushData();
// Flushes when a file of the data folder changed since the last look (called once a frame:
// every save reaches IndexedDB at the end of the frame that wrote it).
void FlushDataIfChanged();

}  // namespace engine::Web

#pragma once
// The loading bar put in front of an exported movie when the export's
// "IncludePreloader" setting is on: movie frames 0 and 1 hold action records
// (laid out in pixels) that grow a bar with the share of the movie loaded,
// show "Loading n %" and loop until everything is loaded, then jump to movie
// frame 2, where the body starts. The driver calls this once, right after it
// is constructed, before any body frame exists.

class flaMovie;

// Off: nothing is added and the movie's preloader flag is cleared (false).
// On: frames 0 and 1 are filled and the flag set (true).
bool FL_ExportPreloader(flaMovie& movie, bool includePreloader);

// The first movie frame of the body: 2 behind a preloader, else 0.
int FL_FirstBodyFrame(const flaMovie& movie);

// The one-line progress bar of a firmware download.
#pragma once

// Overwrites the current console line with the percentage and a 60-column bar for a fraction
// between 0 and 1, then flushes standard output.
void DrawProgress(double fraction);

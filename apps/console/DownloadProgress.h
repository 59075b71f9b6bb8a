// The one-line progress bar of a firmware download.
#pragma once

// Overwrites the current console line with the percentage and a 60-column bar for a fraction
// between 0 and 1, then flushes standard output. The bar's line stays open for the next one.
void DrawProgress(double fraction);

// Ends the bar's line, if a bar was drawn on the current one, so that what is printed next
// starts on a line of its own.
void EndProgressLine();

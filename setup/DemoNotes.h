#pragma once

class TDatabase;

// Fills the notes database of a new installation: folders with sub-folders
// and notes whose bodies are formatted Korean RTF (compressed as the notes
// program stores them), between ABodyMin and ABodyMax bytes of RTF, and
// pictures for every APictureEvery-th note (0: none) in the picture store
// beside the database. The same arguments always give the same data.
void UP_FillDemoNotes(TDatabase& ADb, int ANotes, int ABodyMin, int ABodyMax, int APictureEvery);

/* A library in the plug-ins folder without the importer entry: the host
   must close it again. */
int vz_no_entry_answer(void) { return 42; }

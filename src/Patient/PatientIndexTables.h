#pragma once

// The index tables the store keeps open while it runs: the patient table,
// the study table and the worklist source in use. GUI thread only.

// 0 closes the three, 1 opens them (each opens its table on first use), 2
// closes and opens them again; 0.
int OpenIndexTables(int mode);

// Closes the tables, repairs the index file under the patient root and opens
// them again; the repair's result.
int RepairPatientDatabase();

// After the worklist settings may have changed: lets the worklist sources go
// and queries the newly chosen one, when a source was in use and none is
// enabled any more or another type is chosen than previousType, or when none
// was in use and one is enabled now.
void ResetWorklistProvider(int previousType);

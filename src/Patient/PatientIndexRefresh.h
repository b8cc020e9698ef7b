#pragma once

// Re-opens the shared patient index on its present statement and tells the
// lists, after rows were written or deleted. Nothing without an open list.
void ReopenPatientIndex();

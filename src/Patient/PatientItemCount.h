#pragma once

// The host's count of the current study's items (undecorated name): a study
// without any counts as 1 when the patient has registered organs, so that
// it is not discarded as empty.
extern "C" int GetItemCount();

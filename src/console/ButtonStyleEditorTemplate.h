#pragma once

// The style editor's dialog in the console library's resources; registered once.
void registerButtonStyleEditorTemplate();

#pragma once

// The dialogs of the style editor's four fill pages, in the console
// library's resources; registered once.
void registerButtonEditPageTemplates();

#pragma once

class MessageBoxInterface;
struct Module1;

// Copies the template named in the shared state from strSourceDb to strDestDb, all or nothing,
// and tells the user the outcome. Never throws.
void CopyTemplate(Module1& m, MessageBoxInterface& box);

#pragma once

class ListControlInterface;
class MessageBoxInterface;
struct Module1;

// Fill the copy dialog's lists from zksystem. A refused statement stops the fill with one
// message box carrying the server's message.
void FillAccountCombos(Module1& m, ListControlInterface& comzt, ListControlInterface& comzt2,
                       MessageBoxInterface& box);
void FillSourceYears(Module1& m, ListControlInterface& comn1, MessageBoxInterface& box);
void FillDestYears(Module1& m, ListControlInterface& comn2, MessageBoxInterface& box);

#pragma once

#include <QString>

class MessageBoxInterface;
struct Module1;

// The five questions the copy asks of an account-year database. Each leaves its answer, as
// text, in the shared state; a refused statement throws DbError to the caller.
void FindTemplateIdByName(Module1& m, MessageBoxInterface& box, const QString& database,
                          const QString& templateName);
void FindTemplateIdById(Module1& m, MessageBoxInterface& box, const QString& database,
                        const QString& templateId);
void NextTemplateId(Module1& m, MessageBoxInterface& box, const QString& database);
void NextDestLabelAutoId(Module1& m, const QString& database);
void MinSourceLabelAutoId(Module1& m, const QString& database, const QString& templateId);

/*
 * Runs a group of owned commands as one step whose inverse is another group, and supplies the
 * defaults for single commands.
 */
#include "core/commands/UT_Command.h"

#include <memory>

UT_Command::~UT_Command() = default;

size_t UT_Command::GetSize() const { return 500; }

void UT_Command::RestoreContext() {}

void UT_Command::Dump() const {}

UT_ComplexCommand::~UT_ComplexCommand()
{
    for (UT_Command* c : m_commands)
        delete c;
    delete m_update;
}

void UT_ComplexCommand::AddCommand(UT_Command* command)
{
    if (command)
        m_commands.push_back(command);
}

void UT_ComplexCommand::SetUpdateCommand(UT_Command* update)
{
    // Without this test, passing the held command again would delete it and keep a dangling
    // pointer.
    if (update == m_update)
        return;
    delete m_update;
    m_update = update;
}

UT_Command* UT_ComplexCommand::Execute()
{
    auto inverse = std::make_unique<UT_ComplexCommand>();
    // Children A, B, C run as C, B, A, so the inverse holds their inverses in that order and
    // starts with A's, the latest change.
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        (*it)->RestoreContext();
        inverse->AddCommand((*it)->Execute());
    }
    if (m_update)
        inverse->SetUpdateCommand(m_update->Execute());
    return inverse.release();
}

size_t UT_ComplexCommand::GetSize() const
{
    size_t total = 0;
    for (const UT_Command* c : m_commands)
        total += c->GetSize();
    if (m_update)
        total += m_update->GetSize();
    return total;
}

/*
 * Joins each desk command to its question, so a test makes one call: the desk words the question,
 * a dialog answers it, and the desk gets the answer. Names go through the input dialog,
 * confirmations through the prompter.
 */
#pragma once

// The customer commands as the window runs them: its question first, the command only with the
// answer. Tests answer through scripted dialogs exactly where the user would.

#include "customers/customer_desk.h"
#include "interaction/prompter.h"

namespace lorvane::test {

class DeskSteps {
public:
    DeskSteps(CustomerDesk& desk, Prompter& prompter, InputDialog& input)
        : m_desk(desk)
        , m_prompter(prompter)
        , m_input(input)
    {
    }

    // An answer without a text still reaches the desk, which decides what it means; only
    // confirmations are stopped here.
    PageCommandOutcome addCustomer() { return m_desk.addCustomer(ask(m_desk.addCustomerQuestion())); }
    PageCommandOutcome renameCustomer(int position)
    {
        // Without a question for this position no dialog opens, and the outcome is a default one.
        const std::optional<NameQuestion> question = m_desk.renameQuestion(position);
        return question ? m_desk.renameCustomer(position, ask(*question)) : PageCommandOutcome();
    }
    PageCommandOutcome deleteCustomer(int position)
    {
        return confirmed(m_desk.deleteQuestion(position)) ? m_desk.deleteCustomer(position) : PageCommandOutcome();
    }
    // The fixed default time keeps what a test stores independent of the clock.
    PageCommandOutcome clearCustomerData(
        int position, const LocalTime& time = LocalTime{2024, 2, 10, 20, 0, 0})
    {
        return confirmed(m_desk.clearQuestion(position)) ? m_desk.clearCustomerData(position, time)
                                                         : PageCommandOutcome();
    }

private:
    std::optional<Text> ask(const NameQuestion& question)
    {
        return m_input.askText(question.title, question.prompt, question.initial);
    }
    bool confirmed(const std::optional<Report>& question)
    {
        // The question is tested first: without one nothing is shown and the command does not run.
        return question && showReport(m_prompter, *question, MessageButtons::OkCancel) == MessageAnswer::Ok;
    }

    // Held by reference, so all three must outlive the steps.
    CustomerDesk& m_desk;
    Prompter& m_prompter;
    InputDialog& m_input;
};

} // namespace lorvane::test

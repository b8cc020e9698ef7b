#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// Where a standard dialog gets its answer: from the operator, or from an
// answerer installed in the operator's place (tests, scripted runs). An
// empty answer is a cancel.
template <typename Request, typename Answer>
class DialogAnswerer {
public:
    using Answerer = std::function<std::optional<Answer>(const Request&)>;

    // Returns the answerer replaced; an empty one gives the operator the dialogs back.
    Answerer set(Answerer answerer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_answerer, std::move(answerer));
    }

    // The installed answerer's answer, or the operator's through the dialog.
    template <typename OperatorDialog>
    std::optional<Answer> ask(const Request& request, OperatorDialog&& askOperator)
    {
        Answerer answerer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            answerer = m_answerer;
        }
        return answerer ? answerer(request) : askOperator(request);
    }

private:
    std::mutex m_mutex;
    Answerer m_answerer;
};

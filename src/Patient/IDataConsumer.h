#pragma once

// What a list provider tells: a list control, or a provider that passes the
// notices of another provider on.
class IDataConsumer {
public:
    virtual ~IDataConsumer() = default;

    // The provider's rows changed: count is the new number of rows, or -1
    // when the consumer is to ask the provider (GetCount).
    virtual int OnDataChanged(int count) = 0;
};

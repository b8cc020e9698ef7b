#pragma once

#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMImplementationImpl.hpp>

namespace kvzxml {

// The document a parse builds. xerces' document pools every distinct name
// in a table of 257 chains, so each new name walks a chain that grows with
// their number, and a file of many distinct names takes time in their
// square; this one sizes the table by the file, so the chains stay short.
class WideNameDocument : public xercesc::DOMDocumentImpl {
public:
    WideNameDocument(xercesc::DOMImplementation* implementation, xercesc::MemoryManager* manager,
                     XMLSize_t chains);
};

// Hands the parser a WideNameDocument sized for the file its ParseMemory
// was armed for; asked for by features() alone, so every other look-up of
// an implementation finds xerces' own.
class WideNameImplementation : public xercesc::DOMImplementationImpl {
public:
    static WideNameImplementation& instance();
    // The features a parser names to be given this implementation.
    static const XMLCh* features();

    xercesc::DOMDocument* createDocument(xercesc::MemoryManager* const manager) override;
    xercesc::DOMImplementation* getDOMImplementation(const XMLCh* features) const override;
};

// Registers the implementation with xerces' registry, once the platform
// has started.
void registerWideNames();

} // namespace kvzxml

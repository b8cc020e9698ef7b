#include "foundation/kvzXMLImpl.h"
#include "foundation/kvzXMLWideNames.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace {

// The parser's platform lives exactly as long as this library is loaded, so
// no caller ever starts or stops it.
class XercesPlatform {
public:
    XercesPlatform()
    {
        try {
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr,
                                                  nullptr, nullptr);
            kvzxml::registerWideNames();
            m_started = true;
        } catch (...) {
            // Every document operation then fails on its own.
        }
    }
    ~XercesPlatform()
    {
        if (m_started)
            xercesc::XMLPlatformUtils::Terminate();
    }
    XercesPlatform(const XercesPlatform&) = delete;
    XercesPlatform& operator=(const XercesPlatform&) = delete;

    bool started() const { return m_started; }

private:
    bool m_started = false;
};

const XercesPlatform g_xercesPlatform;

} // namespace

bool kvzxml::platformStarted()
{
    return g_xercesPlatform.started();
}

/*
 * Runs XPath queries, stylesheet transformations and schema validation for entities. The formatted
 * query methods build their text with formatQuery, evaluate it with select and wrap the nodes as
 * entities; deletion uses the same route. Both Transform forms share transformFiles and differ in
 * what becomes of the result: an entity or a file. Failures mostly end here as an empty entity, a
 * zero or an error text, while queryFirst and queryList leave catching to their callers.
 */
#include "foundation/CEntity.h"

#include "foundation/CEntityFile.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/SyncedFileLock.h"
#include "foundation/XmlEntityDoc.h"
#include "foundation/XmlParseMemory.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"

#include <libxml/xmlschemas.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <filesystem>
#include <memory>

using namespace xmlentity;
using platform::wformat;

namespace {

// The formatted query, or empty when it is empty or too long to be run.
std::wstring formatQuery(const wchar_t* format, va_list args)
{
    if (!format)
        return std::wstring();
    std::wstring text = platform::vwformat(format, args);
    // An overlong text is dropped as a whole, since one cut at the limit might still parse and
    // select other elements. The callers treat an empty query as one without matches.
    return text.size() > kMaxQuery ? std::wstring() : text;
}

void keepFirst(void* user, xmlErrorPtr error)
{
    auto* text = static_cast<std::wstring*>(user);
    // libxml calls this for each error, and just the first message is kept. A string that already
    // holds text blocks later messages, so it must be cleared before it is used for another step.
    if (!text->empty() || !error || !error->message)
        return;
    *text = wide(reinterpret_cast<const xmlChar*>(error->message));
    while (!text->empty() && (text->back() == L'\n' || text->back() == L'\r'))
        text->pop_back();
}

// libxslt's own loader. xsltDocDefaultLoader names whichever loader is set,
// ours once it is set, so it is kept before.
xsltDocLoaderFunc g_libxsltLoader = nullptr;

// Imports, includes and document() of stylesheets parse with the same safe
// options as every other document (and through the same file loader, which
// holds them to the same bound).
xmlDocPtr safeStylesheetLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type)
{
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    options |= XML_PARSE_NONET;
    std::error_code unknown;
    // The file's size sets the memory bound for parsing it. A null address or an unreadable size
    // gives 0.
    const std::uintmax_t bytes =
        uri ? std::filesystem::file_size(localPath(reinterpret_cast<const char*>(uri)), unknown) : 0;
    XmlParseMemory memory(unknown ? 0 : static_cast<std::size_t>(bytes));
    xmlDocPtr doc = g_libxsltLoader(uri, dict, options, ctxt, type);
    // A document that went over the bound is freed and reported to libxslt as one that could not
    // be loaded.
    if (doc && memory.exceeded()) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

void secureXslt()
{
    // A static initialiser runs once, even with several threads. A second run would store
    // safeStylesheetLoader as the kept loader, and loading would then call itself without end.
    static const bool done = [] {
        secureLibxml();
        g_libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(safeStylesheetLoader);
        return true;
    }();
    (void)done;
}

void quiet(void*, const char*, ...) {}

struct Stylesheet {
    xsltStylesheetPtr sheet = nullptr;
    ~Stylesheet() { xsltFreeStylesheet(sheet); }
};

// Frees the context before the preferences it points to. Both are released as well when
// runTransform leaves by an exception.
struct Transformation {
    xsltTransformContextPtr ctxt = nullptr;
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    ~Transformation()
    {
        xsltFreeTransformContext(ctxt);
        xsltFreeSecurityPrefs(prefs);
    }
};

struct Doc {
    xmlDocPtr doc = nullptr;
    ~Doc() { xmlFreeDoc(doc); }
};

// Runs the transformation; the result document (owned by the caller) or null.
xmlDocPtr runTransform(xmlDocPtr source, xsltStylesheetPtr sheet, int options)
{
    Transformation t;
    t.ctxt = xsltNewTransformContext(sheet, source);
    if (!t.ctxt || !t.prefs)
        fail(kFail, L"Out of memory.");
    // Writing files, creating directories and network access are forbidden to the stylesheet.
    // Reading local files is not in the list, so imports and document() still work on them.
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(t.prefs, option, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(t.prefs, t.ctxt);
    // Applies to documents loaded during the run, so they are parsed like the source.
    xsltSetCtxtParseOptions(t.ctxt, options);
    // Failures are answered through the state; nothing goes to the console.
    xsltSetTransformErrorFunc(t.ctxt, nullptr, quiet);
    xmlDocPtr result = xsltApplyStylesheetUser(sheet, source, nullptr, nullptr, nullptr, t.ctxt);
    // libxslt can return a partial document along with an error state, so the state decides and
    // not the pointer. The partial result is freed before fail throws.
    if (t.ctxt->state != XSLT_STATE_OK) {
        xmlFreeDoc(result);
        fail(kFail, L"The transformation failed.");
    }
    return result;
}

// A file written from a transformation holds what xsltproc would write:
// its source and stylesheet keep their blank text and have CDATA read as
// text, as xsltproc parses them, but still load no DTD, entity or network
// resource.
constexpr int kOutputParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Keeps the stylesheet beside the output because saving needs its xsl:output settings. Members are
// destroyed in reverse order: output, stylesheet, source.
struct Transformed {
    Doc source;
    Stylesheet sheet;
    Doc output;
};

// Transforms the file at src by the stylesheet at xsl into t, the files
// parsed with the options given; false (printed) when it fails. Both files
// must exist.
bool transformFiles(const wchar_t* src, const wchar_t* xsl, int options, Transformed& t)
{
    try {
        secureXslt();
        t.source.doc = parseFile(str(src), nullptr, options);
        Doc styleDoc;
        styleDoc.doc = parseFile(str(xsl), nullptr, options);
        if (!t.source.doc || !styleDoc.doc)
            fail(kFail, L"The source or the stylesheet is not well formed.");
        // The stylesheet takes over the document only on success. After a failure styleDoc still
        // owns it and frees it, so its pointer is cleared just below the check and not before.
        t.sheet.sheet = xsltParseStylesheetDoc(styleDoc.doc);
        if (!t.sheet.sheet)
            fail(kFail, L"The stylesheet is not valid.");
        styleDoc.doc = nullptr; // owned by the stylesheet now
        t.output.doc = runTransform(t.source.doc, t.sheet.sheet, options);
        return t.output.doc != nullptr;
    } catch (const XmlEntityError& e) {
        platform::wprint(L"A _com_error occured in CEntity::Transform with src (%s) and xsl (%s).  Error Code: %d\n",
                         shown(src), shown(xsl), static_cast<int>(e.code));
    } catch (...) {
        platform::wprint(L"An Unknown Error occured in CEntity::Transform with src (%s) and xsl (%s).\n", shown(src),
                         shown(xsl));
    }
    return false;
}

} // namespace

CEntity CEntity::queryFirst(const std::wstring& query) const
{
    if (!m_node || query.empty())
        return CEntity();
    // Exceptions from select pass through, so callers wrap this in guarded, as queryOne does.
    const std::vector<xmlNodePtr> nodes = select(m_node, query);
    return nodes.empty() ? CEntity() : at(nodes.front());
}

int CEntity::queryList(std::vector<CEntity>& out, const std::wstring& query) const
{
    out.clear();
    if (!m_node || query.empty())
        return 0;
    for (xmlNodePtr node : select(m_node, query))
        out.push_back(at(node));
    return static_cast<int>(out.size());
}

CEntity CEntity::queryOne(const wchar_t* format, ...) const
{
    if (!m_node || !format)
        return CEntity();
    va_list args;
    va_start(args, format);
    const std::wstring query = formatQuery(format, args);
    va_end(args);
    CEntity result;
    // The query text is part of the guarded call's label, so a failure can be traced to it. After
    // a failure result is still the empty entity.
    guarded(wformat(L"CEntity::Query with query (%s)", query.c_str()), [&] { result = queryFirst(query); });
    return result;
}

int CEntity::queryAll(std::vector<CEntity>& out, const wchar_t* format, ...) const
{
    out.clear();
    if (!m_node || !format)
        return 0;
    va_list args;
    va_start(args, format);
    const std::wstring query = formatQuery(format, args);
    va_end(args);
    guarded(wformat(L"CEntity::Query_List with query (%s)", query.c_str()), [&] {
        if (query.empty())
            return;
        for (xmlNodePtr node : select(m_node, query))
            out.push_back(at(node));
    });
    return static_cast<int>(out.size());
}

CEntity CEntity::queryDocOne(const wchar_t* location, const wchar_t* format, ...)
{
    // Checked before loading, so a file that does not exist gives an empty entity without an
    // attempt to open it.
    if (!fileExists(str(location)))
        return CEntity();
    CEntity root(location, 0);
    va_list args;
    va_start(args, format);
    const std::wstring query = formatQuery(format, args);
    va_end(args);
    if (!root.m_node || query.empty())
        return CEntity();
    // The query is already formatted here. It goes in as an argument of "%s", so percent signs in
    // it are not taken for format codes, and doubled ones are made single first.
    return root.Query(L"%s", unescapePercent(query).c_str());
}

int CEntity::queryDocAll(std::vector<CEntity>& out, const wchar_t* location, const wchar_t* format, ...)
{
    out.clear();
    if (!fileExists(str(location)))
        return 0;
    CEntity root(location, 0);
    va_list args;
    va_start(args, format);
    const std::wstring query = formatQuery(format, args);
    va_end(args);
    if (!root.m_node || query.empty())
        return 0;
    return root.Query(out, L"%s", unescapePercent(query).c_str());
}

std::wstring CEntity::QuoteStr(const std::wstring& value)
{
    // XPath 1.0 literals have no escapes: a value holding both quote kinds is
    // spelt as concat() of single-quoted pieces and "'" between them.
    std::wstring literal;
    // The value it's becomes "it's" in double quotes, and one without an apostrophe is put in
    // single quotes. The value a'b"c holds both and becomes concat('a', "'", 'b"c'). A percent
    // sign is doubled at the end, so 5% gives '5%%'.
    if (value.find(L'\'') == std::wstring::npos) {
        literal = L"'" + value + L"'";
    } else if (value.find(L'"') == std::wstring::npos) {
        literal = L"\"" + value + L"\"";
    } else {
        literal = L"concat(";
        size_t start = 0;
        for (;;) {
            const size_t quote = value.find(L'\'', start);
            // After the last apostrophe quote is npos, and substr then takes the rest of the
            // value. Empty pieces, as between two adjacent apostrophes, are left out.
            const std::wstring piece = value.substr(start, quote == std::wstring::npos ? quote : quote - start);
            if (!piece.empty())
                literal += L"'" + piece + L"', ";
            if (quote == std::wstring::npos)
                break;
            literal += L"\"'\", ";
            start = quote + 1;
        }
        // Each part was added with a comma and a space behind it; the last pair is cut off. At
        // least two arguments remain, as concat() demands, because the value holds both quote
        // kinds: one part is the apostrophe and another holds the double quote.
        literal.resize(literal.size() - 2);
        literal += L")";
    }
    // The literal is read once more as a format wherever a query text is
    // built from it.
    std::wstring out;
    for (wchar_t c : literal)
        out += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
    return out;
}

int CEntity::deleteMatches(const std::wstring& query)
{
    // The length is tested here too, because callers such as SetValueDateTime pass a query that
    // has not gone through formatQuery.
    if (!m_node || query.empty() || query.size() > kMaxQuery)
        return 0;
    int count = 0;
    try {
        // The matches are gathered as entities before the first deletion, so changing the tree
        // does not disturb the selection.
        std::vector<CEntity> matches;
        for (xmlNodePtr node : select(m_node, query))
            matches.push_back(at(node));
        for (CEntity& match : matches)
            count += match.m_node && match.Delete() ? 1 : 0;
    } catch (...) {
        // A failure is printed and not passed on; the result is the number deleted up to then.
        platform::wprint(L"Delete query %s might be incorrect.\n", QuoteStr(query).c_str());
    }
    return count;
}

int CEntity::deleteFormatted(const wchar_t* format, ...)
{
    if (!m_node || !format)
        return 0;
    va_list args;
    va_start(args, format);
    const std::wstring query = formatQuery(format, args);
    va_end(args);
    return deleteMatches(query);
}

CEntity CEntity::Transform(const wchar_t* src, const wchar_t* xsl)
{
    CEntity result;
    if (!fileExists(str(src)) || !fileExists(str(xsl)))
        return result;
    Transformed t;
    if (!transformFiles(src, xsl, parseOptions(), t))
        return result;
    // The holder takes the result document, and the pointer in t is cleared so that it is not
    // freed twice. The source and stylesheet are freed when t goes.
    auto holder = std::make_shared<XmlEntityDoc>(t.output.doc);
    t.output.doc = nullptr; // owned by the entity's document now
    result = CEntity(holder, xmlDocGetRootElement(holder->doc()));
    return result;
}

int CEntity::Transform(const wchar_t* src, const wchar_t* xsl, const wchar_t* out)
{
    if (!fileExists(str(src)) || !fileExists(str(xsl)))
        return 0;
    // The transformation finishes before the output path is touched, so a failing one leaves an
    // existing file as it was.
    Transformed t;
    if (!transformFiles(src, xsl, kOutputParseOptions, t))
        return 0;
    const std::wstring path = str(out);
    if (path.empty())
        return 0;
    // A bare file name has no parent folder, and then there is none to create.
    const std::wstring folder = platform::fromPath(platform::toPath(path).parent_path());
    if (!folder.empty() && !fileExists(folder))
        osUtils::CreateDirectoryW(folder);
    int result = 0;
    // The stylesheet's own output (method, encoding, indentation and
    // declaration as its xsl:output asks), a text output too.
    guarded(wformat(L"CEntity::Save with lpszLocation (%s)", shown(out)), [&] {
        xmlChar* bytes = nullptr;
        int size = 0;
        // An empty result is a success that leaves bytes null and size 0, which is why the check
        // below looks at the return code and size and not at the pointer.
        const int saved = xsltSaveResultToString(&bytes, &size, t.output.doc, t.sheet.sheet);
        const std::unique_ptr<xmlChar, void (*)(void*)> owned(bytes, xmlFree);
        if (saved != 0 || size < 0)
            fail(kFail, L"The transformation's result cannot be written.");
        // Held until the end of the block, so writing the file and marking it as modified happen
        // under one lock.
        SyncedFileLock lock(path);
        writeFileWhole(path, bytes, static_cast<size_t>(size));
        CSyncedFileAdmin::SetModified(path);
        // Set last, so a failure in any earlier step leaves the answer at 0.
        result = 1;
    });
    return result;
}

int CEntity::Validate(const wchar_t* schema, std::wstring& errorText) const
{
    if (!m_node) {
        errorText.clear();
        return 0;
    }
    // Validates the file at the entity's path, not the tree in memory, so changes that have not
    // been saved are not seen.
    return Validate(m_path.c_str(), schema, errorText);
}

int CEntity::Validate(const wchar_t* xmlPath, const wchar_t* schema, std::wstring& errorText)
{
    errorText.clear();
    // Failures are answered through errorText alone; nothing is printed.
    try {
        // Gives 1 for a valid document and 0 otherwise. Exceptions are turned into text here, so
        // validateFile may throw freely.
        return validateFile(xmlPath, schema, errorText);
    } catch (const XmlEntityError& e) {
        errorText = L"COM Error: " + e.reason;
    } catch (...) {
        errorText = L"Unknown exception";
    }
    return 0;
}

int CEntity::validateFile(const wchar_t* xmlPath, const wchar_t* schema, std::wstring& errorText)
{
    secureLibxml();
    std::wstring error;
    // Declared before the parser and the compiled schema, hence freed after them; the compiled
    // schema refers to nodes of this document.
    Doc schemaDoc;
    schemaDoc.doc = parseFile(str(schema), &error);
    if (!schemaDoc.doc) {
        errorText = L"COM Error: " + (error.empty() ? std::wstring(L"The schema file cannot be read.") : error);
        return 0;
    }
    std::unique_ptr<xmlSchemaParserCtxt, void (*)(xmlSchemaParserCtxtPtr)> parser(
        xmlSchemaNewDocParserCtxt(schemaDoc.doc), xmlSchemaFreeParserCtxt);
    if (!parser)
        return 0;
    xmlSchemaSetParserStructuredErrors(parser.get(), keepFirst, &error);
    std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)> compiled(xmlSchemaParse(parser.get()), xmlSchemaFree);
    if (!compiled) {
        errorText = L"COM Error: " + (error.empty() ? std::wstring(L"The schema is not valid.") : error);
        return 0;
    }
    // Compiling the schema may have left a message, and keepFirst would then ignore the errors of
    // the document itself.
    error.clear();
    Doc doc;
    doc.doc = parseFile(str(xmlPath), &error);
    if (doc.doc) {
        std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> validator(
            xmlSchemaNewValidCtxt(compiled.get()), xmlSchemaFreeValidCtxt);
        if (!validator)
            return 0;
        xmlSchemaSetValidStructuredErrors(validator.get(), keepFirst, &error);
        // Zero means valid. Positive codes are validation errors and a negative one is an internal
        // failure; both end as invalid, with a general text if no message was reported.
        if (xmlSchemaValidateDoc(validator.get(), doc.doc) == 0)
            return 1;
        if (error.empty())
            error = L"The document is not valid.";
    }
    errorText = error;
    platform::wprint(L"Validate failed reason: %s\n", errorText.c_str());
    return 0;
}

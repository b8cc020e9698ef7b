#include "widgets/CShellPidl.h"

#include "platform/ShellNamespace.h"
#include "platform/gui/ShellIcons.h"
#include "platform/gui/ShellThumbnails.h"

namespace itemid = platform::itemid;

CShellPidl::CShellPidl(int specialFolder, HWND)
{
    Replace(platform::ShellNamespace::specialFolderLocation(specialFolder));
}

CShellPidl::CShellPidl(LPCITEMIDLIST parent, LPCITEMIDLIST child)
{
    Replace(ILCombine(parent, child));
}

CShellPidl::CShellPidl(LPCITEMIDLIST list)
{
    Replace(ILClone(list));
}

CShellPidl::CShellPidl(const wchar_t* path, HWND owner)
{
    Replace(ILFromPath(path, owner));
}

void CShellPidl::CloneFirstChild(LPCITEMIDLIST list)
{
    LPCITEMIDLIST rest = itemid::afterFirst(list);
    Replace(ILClone(rest ? rest : list));
}

void CShellPidl::CloneFirstParent(LPCITEMIDLIST list)
{
    Replace(ILCloneFirst(list));
}

void CShellPidl::CloneLastChild(LPCITEMIDLIST list)
{
    Replace(ILClone(ILGetLast(list)));
}

void CShellPidl::CloneLastParent(LPCITEMIDLIST list)
{
    Replace(ILCloneParent(list));
}

void CShellPidl::Combine(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    Replace(ILCombine(first, second));
}

LPCITEMIDLIST CShellPidl::GetTopWindow() const
{
    return ILGetNext(m_object);
}

LPCITEMIDLIST CShellPidl::GetLastChild() const
{
    return ILGetLast(m_object);
}

bool CShellPidl::IsRoot() const
{
    return m_object && itemid::firstSize(m_object) == 0;
}

CString CShellPidl::GetPath() const
{
    return CString(platform::ShellNamespace::describe(m_object).path);
}

int CShellPidl::GetIconIndex(unsigned flags) const
{
    return platform::ShellIcons::iconIndex(m_object, flags | SHGFI_SYSICONINDEX | SHGFI_PIDL);
}

HBITMAP CShellPidl::GetThumbnail(const SIZE& size) const
{
    const std::unique_ptr<platform::ImageExtractor> extractor = platform::ShellThumbnails::extractorOf(m_object);
    return extractor ? extractor->Extract(size, IEIFLAG_ASPECT | IEIFLAG_OFFLINE) : nullptr;
}

LPCITEMIDLIST CShellPidl::ILGetNext(LPCITEMIDLIST list)
{
    LPCITEMIDLIST next = itemid::afterFirst(list);
    return itemid::firstSize(next) != 0 ? next : nullptr;
}

LPCITEMIDLIST CShellPidl::ILGetLast(LPCITEMIDLIST list)
{
    return itemid::lastElement(list);
}

unsigned CShellPidl::ILGetLength(LPCITEMIDLIST list)
{
    return static_cast<unsigned>(itemid::length(list));
}

LPITEMIDLIST CShellPidl::ILCloneFirst(LPCITEMIDLIST list)
{
    return list ? itemid::join(itemid::bytesOf(list, itemid::firstSize(list))) : nullptr;
}

LPITEMIDLIST CShellPidl::ILCloneParent(LPCITEMIDLIST list)
{
    if (!list)
        return nullptr;
    const std::size_t parentBytes = itemid::length(list) - itemid::length(ILGetLast(list));
    return itemid::join(itemid::bytesOf(list, parentBytes));
}

LPITEMIDLIST CShellPidl::ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!first && !second)
        return nullptr;
    return itemid::join(itemid::bytesOf(first, itemid::length(first)), itemid::bytesOf(second, itemid::length(second)));
}

LPITEMIDLIST CShellPidl::ILClone(LPCITEMIDLIST list)
{
    return ILCombine(nullptr, list);
}

LPITEMIDLIST CShellPidl::ILFromPath(const wchar_t* path, HWND)
{
    return path ? platform::ShellNamespace::parseDisplayName(path) : nullptr;
}

int CShellPidl::Compare(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    return platform::ShellNamespace::compareIds(first, second);
}

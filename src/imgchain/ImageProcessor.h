#pragma once

#include <cstdint>

class HelperThread;

class KvzProbe;

// The base of every image processor. It holds the output image's size and
// pointer, the probe, and one recalculation flag per expensive stage. The
// owner sizes the processor, hands it parameter records through setters
// that raise the flags of the stages a change touches, calls CalcAll to
// rebuild exactly those stages, then processes frames. Nothing here locks:
// the owner must not reconfigure a processor while it processes a frame.
class ImageProcessor {
public:
    static constexpr int MaxImageSize = 5000;

    ImageProcessor() = default;
    ImageProcessor(const ImageProcessor&) = default;
    ImageProcessor& operator=(const ImageProcessor&) = default;
    virtual ~ImageProcessor() = default;

    // False, with nothing changed, for a side above MaxImageSize or below 0.
    // Derived processors call this first and resize their buffers only when
    // it succeeds.
    virtual bool SetImageDimensions(int width, int height);
    // Derived processors run each stage whose flag is raised, then call this
    // to lower all flags.
    virtual void CalcAll();

    void ForceAllCalcs();

    // Derived processors that declare their own GetImage hide this one;
    // MergeToXRGB always maps this image.
    const std::uint8_t* GetImage() const { return m_image; }
    void GetImageDimensions(int& width, int& height) const
    {
        width = m_width;
        height = m_height;
    }

    // Borrowed. A new probe raises no flag: callers that change it also call
    // ForceAllCalcs.
    void SetProbe(const KvzProbe* probe) { m_probe = probe; }

    bool NeedScanConversionCalc() const { return m_needScanConversion; }
    bool NeedMapCompressionCalc() const { return m_needMapCompression; }
    bool NeedFilterCalc() const { return m_needFilter; }

    // Maps the current image through a 256-entry table of 0x00RRGGBB pixels
    // into destination (width x height pixels). The mask is accepted for the
    // callers' sake but masks nothing: every pixel is mapped. False, with
    // nothing written, before the first frame or without a destination or table.
    bool MergeToXRGB(std::int32_t* destination, const std::int32_t* table, const std::uint8_t* mask) const;

protected:
    // The setters' rule: a record that differs from the held one raises the
    // stage's flag; the record is stored in every case, and no flag is lowered.
    template <typename Record>
    static void TakeRecord(Record& held, const Record& incoming, bool& stageFlag)
    {
        if (!(held == incoming))
            stageFlag = true;
        held = incoming;
    }

    int m_width = 0;
    int m_height = 0;
    // Shares the merge of large images when set; owned by the derived processor.
    HelperThread* m_helper = nullptr;
    // Points into one of the derived processor's buffers; null until the first frame.
    std::uint8_t* m_image = nullptr;
    const KvzProbe* m_probe = nullptr;
    bool m_needScanConversion = false;
    bool m_needMapCompression = false;
    bool m_needFilter = false;
};

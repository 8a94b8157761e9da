#pragma once
// The in-memory SWF movie: a dictionary of characters, frames holding
// placements of those characters at depths, and the walk over a frame's
// placements that looks through sprites. Model units: x = 1 is the frame's
// full width, y uses the same unit; writers turn them into twips through the
// writer's scale factor.

#include "swf/flaBitmaps.h"
#include "swf/flaPalette.h"
#include "swf/flaSound.h"
#include "swf/flaTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <unordered_map>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <vector>

class flaDump;
class flaRead;
class flaMovie;
class PL_FileSpec;
class flaActionRecord;
class flaAction;
class flaFont;
class fontInfo;
class ImportFont;
struct flaFontTable;
using flaActionRecordList = std::vector<flaActionRecord*>;

// The base of every dictionary entry (shapes, text, sprites).
class flaCharacter {
public:
    explicit flaCharacter(int id) : m_id(id) {}
    virtual ~flaCharacter() = default;
    flaCharacter(const flaCharacter&) = delete;
    flaCharacter& operator=(const flaCharacter&) = delete;

    virtual bool IsSprite() const { return false; }
    // Gives the character's geometry the matrix it is always placed with.
    virtual void SetTransformation(const flaMatrix& matrix) = 0;
    virtual void DumpCharacterInFile(flaDump& dump) const = 0;
    // A sprite's own timeline; null for every other character.
    virtual flaMovie* GetSpriteTimeline() const { return nullptr; }

    // Writes the definition once per movie, charged to the character's cost code.
    void DumpInFile(flaDump& dump) const;

    int GetId() const { return m_id; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }
    bool IsWritten() const { return m_written; }
    // A movie written again defines its characters again.
    void ClearWritten() const { m_written = false; }

protected:
    int32_t m_id;
    unsigned int m_costCode = 0;
    mutable bool m_written = false;
};

class flaCharacterBase : public flaCharacter {
public:
    using flaCharacter::flaCharacter;
    ~flaCharacterBase() override = default;
};

// One placement of a character (not owned) at a depth.
class flaCharacterInfo {
public:
    flaCharacterInfo(flaCharacter* character, int depth);
    flaCharacterInfo(flaCharacter* character, int depth, const flaMatrix& matrix, int spriteFrame);

    flaCharacter* GetCharacter() const { return m_character; }
    void SetCharacter(flaCharacter* character) { m_character = character; }
    flaMatrix* GetMatrix() { return &m_matrix; }
    const flaMatrix* GetMatrix() const { return &m_matrix; }
    void SetMatrix(const flaMatrix& matrix) { m_matrix = matrix; }
    flaColorXForm* GetColorTransform() { return &m_colorXForm; }
    const flaColorXForm* GetColorTransform() const { return &m_colorXForm; }
    void SetColorTransform(const flaColorXForm& xform) { m_colorXForm = xform; }
    int GetSpriteFrame() const { return m_spriteFrame; }
    void SetSpriteFrame(int frame) { m_spriteFrame = frame; }
    int GetDepth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth; }
    uint32_t GetClipDepth() const { return m_clipDepth; }
    void SetClipDepth(uint32_t depth) { m_clipDepth = depth; }
    uint32_t GetAge() const { return m_age; }
    void SetAge(uint32_t age) { m_age = age; }

private:
    flaCharacter* m_character;
    flaMatrix m_matrix;
    flaColorXForm m_colorXForm;
    int32_t m_spriteFrame = -1;
    int32_t m_depth;
    uint32_t m_clipDepth = 0;
    uint32_t m_age = 0;
};

// Copies what a PlaceObject2 record's flags say it carries: the matrix (0x04),
// the colour transform (0x08), the clip depth (0x40).
void SetInfo(flaCharacterInfo* info, unsigned char placeFlags, const flaMatrix& matrix,
             const flaColorXForm& xform, unsigned long clipDepth);

// The placements of one character: (matrix, level) pairs; level 0 is the root
// timeline, deeper levels are inside sprites.
class flaMatrices {
public:
    bool Static() const;
    flaMatrix GetStaticMatrix() const;
    std::vector<std::pair<flaMatrix*, int>> pairs;
};

class flaCharacterMatrices {
public:
    void Add(flaCharacter* character, flaMatrix* matrix, int level);
    const flaMatrices* Find(const flaCharacter* character) const;
    flaMatrices* Find(const flaCharacter* character);

private:
    std::map<const flaCharacter*, flaMatrices> m_map;
};

class flaFrame {
public:
    using PlacementMap = std::map<int32_t, flaCharacterInfo>;
    using IterPair = std::pair<PlacementMap::const_iterator, PlacementMap::const_iterator>;

    flaFrame(int width, double aspect);
    ~flaFrame();
    flaFrame(const flaFrame&) = delete;
    flaFrame& operator=(const flaFrame&) = delete;

    // A depth already taken keeps its placement.
    void PlaceNewCharacterInFrame(const flaCharacterInfo& info);
    flaCharacterInfo* GetCharacterByDepth(int depth);
    const flaCharacterInfo* GetCharacterByDepth(int depth) const;
    // Null when nothing is placed at the depth.
    const flaMatrix* GetMatrixByDepth(int depth) const;
    const flaColorXForm* GetColorXFormByDepth(int depth) const;
    int GetCharacterCount() const { return static_cast<int>(m_placements.size()); }
    int GetMinDepth() const { return m_placements.empty() ? 0 : m_placements.begin()->first; }
    IterPair CharacterBeginIter() const { return {m_placements.begin(), m_placements.end()}; }

    void SetBackGroundColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void GetBackGroundColor(unsigned char& r, unsigned char& g, unsigned char& b, unsigned char& a) const;

    // Sound events, started when the frame shows.
    void PlaceSoundInFrame(const flaSoundInfo& info) { m_sounds.push_back(info); }
    const flaSoundInfo* GetSound(unsigned index) const { return index < m_sounds.size() ? &m_sounds[index] : nullptr; }
    unsigned GetSoundCount() const { return unsigned(m_sounds.size()); }
    // The frame's own events, then those of the frame each placed sprite
    // shows (its age modulo its frame count), looking into sprites in sprites.
    void GetAllSoundEvent(std::vector<const flaSoundInfo*>& events) const;

    // Takes ownership of the block.
    void PlaceStreamedSoundInFrame(flaBuffer* block);
    const flaBuffer* GetStreamedSound() const { return m_streamedSound; }

    // Takes ownership of the record.
    void PlaceNewActionInFrame(flaActionRecord* record);
    const flaActionRecordList& GetActions() const { return m_actions; }

    // Every placement's matrix becomes its own followed by m.
    void TransformAllPlaceObjects(const flaMatrix& m);
    void AssociateCharacterMatrices(flaCharacterMatrices& matrices, int level);

    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

    // Writing. The frame as the difference from the previous written frame
    // (null: every placement is new): definitions not yet written, moves,
    // replacements and removals, the background when it changed (always
    // without a previous frame) if `background`, the sprite go-to actions,
    // ShowFrame. Placement tags are charged to the frame's cost code.
    void DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool background) const;
    // One PlaceObject2: a move (matrix only) or a new placement; the colour
    // transform also when it is the identity if `forceColorTransform`.
    void DumpMatrixCharacterInFrame(flaDump& dump, const flaCharacterInfo* info, bool move,
                                    bool forceColorTransform) const;
    void RemoveOneCharacter(flaDump& dump, int depth) const;
    void DumpBGColourInFile(flaDump& dump) const;
    // A sprite not simply advancing one frame from its previous placement
    // (null: placed anew) is sent to its sprite frame.
    void SetSpriteFrame(const flaCharacterInfo* current, const flaCharacterInfo* previous, flaAction* actions) const;
    void BuiltAndDumpDoAction(flaAction* actions, int spriteFrame, std::string target) const;
    void DumpAllCharactersInFile(flaDump& dump) const;
    void DumpActionsToBuffer(flaDump& dump) const;

private:
    void collectSoundEvents(std::vector<const flaSoundInfo*>& events, size_t nesting) const;

    PlacementMap m_placements;
    flaBuffer* m_streamedSound = nullptr;
    std::vector<flaSoundInfo> m_sounds;
    unsigned char m_red = 255, m_green = 255, m_blue = 255, m_alpha = 255;
    unsigned int m_costCode = 0;
    flaActionRecordList m_actions;
};

// Walks the placements of one frame in depth order, visiting a sprite's
// contents (its frame number age modulo its frame count) in place of the
// sprite. The running index counts every step, a sprite's included, so a
// sprite takes the number after its contents.
class flaCharacterInfoIterator {
public:
    template <class T>
    struct Holder {
        T value{};
        const T* pointer = nullptr;
        const T& Get() const { return pointer ? *pointer : value; }
    };

    explicit flaCharacterInfoIterator(const flaFrame::IterPair& range);

    bool End() const { return m_ended; }
    void Next();
    const flaCharacterInfo* GetCharacterInfo() const;
    flaCharacter* GetCharacter() const;
    // The placement's own transform outside sprites; inside them the composed one.
    void GetMatrix(Holder<flaMatrix>& holder) const;
    void GetColorTransform(Holder<flaColorXForm>& holder) const;
    int GetIndex() const { return m_index; }

private:
    using Iter = flaFrame::PlacementMap::const_iterator;
    struct Suspended {
        Iter position;
        Iter end;
        const flaCharacterInfo* placement;
    };
    void settle();

    Iter m_position;
    Iter m_end;
    std::vector<Suspended> m_stack;
    int32_t m_index = 0;
    bool m_ended = false;
};

// The reader's display list: placements in insertion order, several may share
// a depth (lookups find the first).
class flaDisplayList {
public:
    using List = std::list<flaCharacterInfo>;
    void Add(const flaCharacterInfo& info);
    flaCharacterInfo* Get(int depth);
    void Remove(int depth);
    List::iterator FindIter(int depth);
    List::iterator Begin() { return m_list.begin(); }
    List::iterator End() { return m_list.end(); }
    size_t Size() const { return m_list.size(); }

private:
    List m_list;
    // The entries of each depth in list order: lookups stay cheap however
    // many placements a (hostile) file makes.
    std::map<int32_t, std::deque<List::iterator>> m_byDepth;
};

// The features met while reading that the importer cannot bring in: each
// code once, in order of first occurrence.
class flaUnsupported {
public:
    using UnsupportedElement = int32_t;
    void AddUnsupportedElement(UnsupportedElement code);
    bool UnsupportedElementAlreadyInserted(UnsupportedElement code) const;
    size_t GetUnsupportedElementCount() const { return m_codes.size(); }
    std::vector<UnsupportedElement>::const_iterator GetUnsupportedElementBegin() const { return m_codes.begin(); }
    std::vector<UnsupportedElement>::const_iterator GetUnsupportedElementEnd() const { return m_codes.end(); }

private:
    std::vector<UnsupportedElement> m_codes;
};

class flaMovie {
public:
    // Told how far reading has come; returning false stops it.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual bool Step(float fraction) = 0;
    };

    flaMovie();
    virtual ~flaMovie();
    flaMovie(const flaMovie&) = delete;
    flaMovie& operator=(const flaMovie&) = delete;

    // The movie constructed last (cleared when that movie goes).
    static flaMovie* pCurrentMovie;

    // A sprite answers these from the root movie: characters, sounds and
    // unsupported features are always the root's.
    virtual flaCharacter* GetCharacter(int id) const;
    virtual flaSound* GetSound(int id) const;
    virtual flaUnsupported& GetUnsupported() { return m_unsupported; }
    const flaUnsupported& GetUnsupported() const { return const_cast<flaMovie*>(this)->GetUnsupported(); }
    void AddToUnsupportedList(flaUnsupported::UnsupportedElement code) { GetUnsupported().AddUnsupportedElement(code); }

    // Settings; out-of-range values are ignored.
    void SetFrameRate(int rate);
    int GetFrameRate() const { return m_frameRate; }
    void SetFrameSize(int width, int height);
    void GetFrameSize(int& width, int& height) const { width = m_width; height = m_height; }
    double GetAspect() const { return m_aspect; }

    // One counter numbers characters, sounds, bitmaps and fonts alike.
    int GetNewCharacterId() { return m_nextId++; }
    // The movie owns the character from now on; returns its id.
    int AddNewCharacter(flaCharacter* character);
    const std::vector<flaCharacter*>& GetDictionary() const { return m_dictionary; }

    // Sounds (owned). A sound not listed yet gets the next id when it has
    // none and is appended; returns its id either way.
    int AddSound(flaSound* sound);
    bool SoundAlreadyInsert(const flaSound* sound) const;
    const flaSoundList& GetSounds() const { return m_sounds; }
    // Creates frames up to index + 1 and adds the event there.
    bool PlaceSoundInFrame(const flaSoundInfo& info, int index);
    // The streamed soundtrack written with the movie (22050 Hz stereo ADPCM).
    flaStreamedSound& ActivateStreamedSoundExport(int samplesPerFrame);
    const flaStreamedSound& GetStreamedSoundExport() const { return m_streamedExport; }
    // The stream head of a read movie (null without one); its blocks are in
    // the frames.
    const flaSound* GetStreamedSound() const { return m_streamRead; }
    // The movie at the top: this one, or for a sprite its parent's root.
    flaMovie* GetRootMovie() const { return m_root; }

    // Bitmaps (owned), each kind written in order of addition. A bitmap with
    // id -1 gets the next id; returns its id.
    int AddJPEG(flaBitsJpegBase* bitmap);
    int AddBitsLossless(flaBitsLossless* bitmap);
    int AddBitsLossless2(flaBitsLossless2* bitmap);
    const flaJPEGContainer& GetJPEGs() const { return m_jpegs; }
    const flaBitsLosslessList& GetBitsLossless() const { return m_lossless; }
    const flaBitsLossless2List& GetBitsLossless2() const { return m_lossless2; }

    // A Protect tag was read (reading stopped there).
    bool IsProtected() const { return m_protect; }
    // The palette tag's content: created on first use when the palette flag
    // is set, otherwise null.
    flaPalette* GetPaletteInformation() { return m_paletteFlag ? m_vzData.GetPaletteInformation() : nullptr; }
    // Built by the exporter or read from a file; null when there is none.
    const flaPalette* GetExistingPaletteInformation() const { return m_vzData.GetExistingPaletteInformation(); }

    // Fonts (owned, the root movie's): the export's font per description,
    // created with the next id on first request; the one of an id, or null.
    flaFont* getFont(const fontInfo& info);
    const flaFont* getFont(int id) const;
    // A read movie's fonts: the tags wait (AddImportFont takes the record
    // over) until buildBloatedFonts decodes them.
    const flaFont* getBloatedFont(int id) const;
    void AddImportFont(ImportFont* font, int tagCode);
    void buildBloatedFonts();
    bool DumpAllFonts(flaDump& dump);

    // JPEG tables shared by the movie's JPEG bitmaps (owned).
    void SetJPEGTables(unsigned char* data, uint32_t length);
    // The tables without their final end-of-image marker.
    int JPEGCopyTableSize() const;
    void JPEGCopyTable(unsigned char* destination) const;

    void CreateFrames(int count);
    void CreateFrameUpTo(int count);
    flaFrame* GetFrame(int index);
    const flaFrame* GetFrame(int index) const;
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // The most frames a movie's header or a sprite can count (an unsigned
    // 16-bit field); writing more throws flaFormatLimit.
    static constexpr int kMaxFrameCount = 65535;
    // Deletes the frames from index to the last, unless index names the last one.
    void RemoveFramesToEnd(int index);

    void AssociateCharacterMatrices(flaCharacterMatrices& matrices, int level);
    // Moves the root timeline's origin to the frame's centre and gives every
    // statically placed character its matrix; run after reading a movie.
    virtual void PreProsessStaticCharacters();

    // A frame whose background colour differs from frame 0's gets a
    // full-frame square of its colour at depth 1.
    void ForceBackgroundColour(int index);

    // Writing: the header, the preloader frames, then the body (Protect,
    // bitmaps, frames as differences, the palette tag, End), then the file.
    // False when the file could not be written.
    bool DumpMovieToFile(const PL_FileSpec& file, flaDump& dump, bool& compress);
    bool DumpHeaderToBuffer(flaDump& dump);
    bool DumpPreloaderToBuffer(flaDump& dump);
    bool DumpMovieToBuffer(flaDump& dump);
    bool DumpAllBitmap(flaDump& dump);
    // The body's shape tags written ahead on several threads (a movie of
    // enough shapes); off, each is written in its turn. Both write the same
    // bytes and size reports: the one-thread write is kept as the reference.
    static void SetShapesWrittenAhead(bool on) { s_shapesWrittenAhead = on; }

    // Reading. False (with a message on the console) for a file that is not
    // SWF, is damaged or cannot be inflated; a movie stopped by the progress
    // callback or by a Protect tag is still read (true).
    bool ReadMovieFromFile(const PL_FileSpec& file, Progress* progress);
    bool ReadMovieFromBuffer(const unsigned char* data, int length, Progress* progress);
    bool ReadMovie(flaRead& reader, Progress* progress);
    void ParseTags(flaRead& reader, Progress* progress);
    void ParseShowFrame(flaRead& reader);
    void ParsePlaceObject(flaRead& reader);
    void ParsePlaceObject2(flaRead& reader);
    void ParseRemoveObject(flaRead& reader);
    void ParseRemoveObject2(flaRead& reader);
    void ParseSetBackgroundColor(flaRead& reader);
    void ParseDefineShape(flaRead& reader, bool alpha);
    void ParseJPEGTables(flaRead& reader);
    void ParseDefineBits(flaRead& reader);
    void ParseDefineBitsJPEG2(flaRead& reader);
    void ParseDefineBitsJPEG3(flaRead& reader);
    void ParseDefineBitsLossless(flaRead& reader);
    void ParseDefineBitsLossless2(flaRead& reader);
    void ParseVZData(flaRead& reader);
    void ParseDefineSound(flaRead& reader);
    void ReadSoundStartFromFile(flaRead& reader);
    void ParseSoundStreamHead(flaRead& reader);
    void ParseSoundStreamHead2(flaRead& reader);
    void ParseSoundStreamBlock(flaRead& reader);
    void ParseDefineSprite(flaRead& reader);
    void ParseDefineText(flaRead& reader);
    void ParseDefineFont(flaRead& reader);
    void ParseDefineFont2(flaRead& reader);
    void ParseDefineFontInfo(flaRead& reader);
    void ParseDefineFontInfo2(flaRead& reader);

    bool m_paletteFlag = false;
    bool m_protect = false;
    bool m_preloader = false;
    int32_t m_currentFrame = 0; // the frame the reader fills

    flaDisplayList* GetDisplayList() { return m_displayList; }
    flaCharacter* GetBackgroundCharacter() const { return m_background; }

protected:
    // The streamed head and blocks, the sound events and the frames of one
    // timeline (the root's or a sprite's).
    void dumpTimelineFrames(flaDump& dump, int first, bool background, unsigned int costCode) const;

    flaMovie* m_root = this; // the movie whose dictionary a sprite uses
    flaStreamedSound m_streamedExport;
    flaSound* m_streamRead = nullptr;
    flaSoundList m_sounds;
    flaDisplayList* m_displayList;
    std::vector<flaFrame*> m_frames;
    static inline bool s_shapesWrittenAhead = true;
    std::vector<flaCharacter*> m_dictionary;
    unsigned char* m_jpegTables = nullptr;
    uint32_t m_jpegTablesLength = 0;
    flaJPEGContainer m_jpegs;
    flaBitsLosslessList m_lossless;
    flaBitsLossless2List m_lossless2;
    flaVZData m_vzData;
    int32_t m_frameRate = 24;
    int32_t m_width = 640;
    int32_t m_height = 480;
    double m_aspect = 640.0 / 480.0;
    int32_t m_nextId = 1;
    flaCharacter* m_background = nullptr;
    std::unordered_map<int32_t, flaCharacter*> m_byId; // the first character of each id
    flaUnsupported m_unsupported;
    std::unique_ptr<flaFontTable> m_fontTable;
    uint64_t m_placementCopies = 0; // frame entries made by the reader, capped
};

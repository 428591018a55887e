#pragma once
// Splits one line of text into tokens: configurable delimiters, quote characters that keep a
// token whole, and comment characters after which the line holds no more tokens. The settings
// reader, the reply parser and the station lists each keep an instance of their own.

#include <QString>

#include <array>

class clsToken {
public:
    static constexpr int kSetSize = 10;
    static constexpr int kSlotCount = 51;  // token slots 0 to 50

    void AddDelimiters(const QString& text);
    void AddStrings(const QString& text);
    void AddComments(const QString& text);
    void ClearDelimiters();
    void ClearStrings();
    void ClearComments();
    // Off by default. On: inside a quoted text, a quote doubled stands for one quote of the text
    // (the settings file writes "O'Brien" as 'O''Brien'); an empty text '' still reads empty.
    void setDoubledQuotes(bool on) { m_doubledQuotes = on; }
    // Off by default. On: a quoted text that closes and at once reopens after the codes #13 (CR)
    // and #10 (LF) goes on with those characters ('one'#13#10'two' is one text of two lines), so a
    // line break inside a value is carried on one line of the file.
    void setCodedLineBreaks(bool on) { m_codedLineBreaks = on; }

    // Set entries: reading outside the set's count gives an empty text; writing replaces entry
    // 0 to 9 without changing the count and ignores any other index.
    QString Delimiters(int index) const;
    void setDelimiters(int index, const QString& text);
    QString StringRanges(int index) const;
    void setStringRanges(int index, const QString& text);
    QString Comments(int index) const;
    void setComments(int index, const QString& text);

    qint16 TokenCount() const { return m_tokenCount; }
    void setTokenCount(qint16 count) { m_tokenCount = count; }

    // Reading gives slot 0 to 49 (an empty text otherwise, slot 50 included); writing replaces
    // slot 0 to 50 and throws std::out_of_range for any other index.
    QString Tokens(int index) const;
    void setTokens(int index, const QString& text);

    QString Source() const { return m_source; }
    // Stores the line and tokenizes it. A 52nd token (or a comment after 51 tokens) throws
    // std::out_of_range, leaving the 51 slots and the count of 51 as they are.
    void setSource(const QString& line);

    // 0 ordinary, 1 delimiter, 2 quote, 3 comment; a later set wins over an earlier one.
    qint16 CharClass(const QString& ch) const;

    static QString TabsToCommas(const QString& text);
    static QString TabsToSpaces(const QString& text);

private:
    struct CharSet {
        std::array<QString, kSetSize> entries;
        qint16 count = 0;

        void add(const QString& text);
        void clear();
        bool contains(const QString& ch) const;
        QString at(int index) const;
        void set(int index, const QString& text);
    };

    void Tokenize();
    void storeAt(const QString& text);

    QString m_source;
    CharSet m_delimiters;
    CharSet m_quotes;
    CharSet m_comments;
    std::array<QString, kSlotCount> m_tokens;
    qint16 m_tokenCount = 0;
    bool m_doubledQuotes = false;
    bool m_codedLineBreaks = false;
};

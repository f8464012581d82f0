// Measures the prosody of mowa's phoneme files on real sentences: the thirteen targets of read Polish
// speech (stress, phrasing, boundary tones, pitch range, declination, final lengthening, rate, rhythm),
// the pauses between sentences and at colons and semicolons, and the fall of exclamations.
//
// Usage: mowa_prosody_measure [--strict] SENTENCES PLAIN.pho NATURAL.pho [--series FIRST COUNT OUT]
//   SENTENCES  the sentences in UTF-8, one a line; mowa was given them joined by single spaces
//   PLAIN.pho, NATURAL.pho  mowa's phoneme files of that text without and with --prosody=natural
//   --strict   takes a vowel's pitch as the mean of its own pitch points (the line's value at its middle
//              where it has none) and the end of a word or sentence as its last vowel's pitch, instead
//              of the line over time and the line's value at the end of the last vowel
//   --series   also writes the pitch and the phonemes of COUNT sentences from FIRST (counted from 0) in
//              both modes to OUT, for bench/prosody/plot.sh
//
// How each figure is taken:
//   - Words and phrases come from the text and the plain file: the plain transcription writes one pause
//     line for each of ' ' , . ? ! - ; : and one at the end of each sentence, so the phonemes between two
//     pause lines are a word; a ',' ';' ':' or a dash between spaces ends a phrase. The natural file has
//     the same phonemes in the same order (the program checks it), so each of its phonemes is matched to
//     its word by its place.
//   - A vowel is one of the pl1 voice's vowels: a e i I o u e~ o~; a syllable is a vowel nucleus. Every
//     figure is taken in two readings: every vowel line a syllable (the first table); and an "i" right
//     before another vowel of its word not a syllable (the second): mowa's transcription writes nie, się,
//     mnie with an "i" line that a reader says as the softness of the consonant before it.
//   - Stress: the last syllable but one; the third from the end in words ending in -yka or -ika; a word
//     of one syllable is stressed on it.
//   - Pitch: the pitch points of all phoneme lines joined by straight lines in time (as the synthesiser
//     does), in semitones; a vowel's pitch is the mean of that line over the vowel, sampled every ms;
//     the end of a sentence or a word is the line's value at the end of its last vowel.
//   - "Inside a phrase": a word that is not the last of its phrase.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Point {
    double at;  // per cent
    double hz;
};

struct Phone {
    std::string symbol;
    double duration = 0;
    std::vector<Point> points;
    double start = 0;          // ms from the start of the file
    double silenceBefore = 0;  // ms of pause lines right before it
    bool vowel = false;
};

struct PhoFile {
    std::vector<Phone> phones;
    std::vector<double> pauses;           // the plain file: each pause line's duration, in order
    std::vector<std::size_t> pausePhone;  // the number of phones before each pause line
    double end = 0;
};

bool isVowel(std::string_view s) {
    return s == "a" || s == "e" || s == "i" || s == "I" || s == "o" || s == "u" || s == "e~" || s == "o~";
}

PhoFile readPho(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "prosody_measure: cannot read " << path << "\n";
        std::exit(1);
    }
    PhoFile f;
    std::string line;
    double time = 0, silence = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string symbol;
        double duration = 0;
        if (!(fields >> symbol >> duration)) continue;
        if (symbol == "_") {
            f.pauses.push_back(duration);
            f.pausePhone.push_back(f.phones.size());
            silence += duration;
            time += duration;
            continue;
        }
        Phone p;
        p.symbol = symbol;
        p.duration = duration;
        p.start = time;
        p.silenceBefore = silence;
        p.vowel = isVowel(symbol);
        double at, hz;
        while (fields >> at >> hz) p.points.push_back({at, hz});
        f.phones.push_back(std::move(p));
        silence = 0;
        time += duration;
    }
    f.end = time;
    return f;
}

// The pitch line of a file: every point at its time.
struct Contour {
    std::vector<double> time, semitones;
    explicit Contour(const PhoFile& f) {
        for (const Phone& p : f.phones)
            for (const Point& q : p.points) {
                time.push_back(p.start + p.duration * q.at / 100);
                semitones.push_back(12 * std::log2(q.hz / 100));
            }
    }
    double at(double t) const {
        if (time.empty()) return 0;
        const auto it = std::upper_bound(time.begin(), time.end(), t);
        if (it == time.begin()) return semitones.front();
        if (it == time.end()) return semitones.back();
        const std::size_t k = static_cast<std::size_t>(it - time.begin());
        const double t0 = time[k - 1], t1 = time[k];
        if (t1 <= t0) return semitones[k];
        return semitones[k - 1] + (semitones[k] - semitones[k - 1]) * (t - t0) / (t1 - t0);
    }
    double mean(double from, double to) const {
        double sum = 0;
        int n = 0;
        for (double t = from + 0.5; t < to; t += 1) {
            sum += at(t);
            ++n;
        }
        return n > 0 ? sum / n : at(from);
    }
};

enum class Kind { word, comma, colon, dash };

struct Word {
    std::string text;
    std::vector<std::size_t> phones;  // global indices
    std::vector<std::size_t> vowels;
    int stressed = -1;        // in vowels
    Kind after = Kind::word;  // the boundary after it (the last word of a sentence: none)
    bool phraseFinal = false;
};

struct Sentence {
    std::string text;
    char mark = '.';
    bool yesNo = false;
    std::vector<Word> words;
};

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Question words, in UTF-8: a question that begins with one asks for a fact, any other yes or no.
bool isQuestionWord(const std::string& w) {
    static const char* const words[] = {"kto",   "kogo",  "komu",  "co",       "czego",   "czemu",
                                        "czym",  "gdzie", "skąd",  "dokąd",    "kiedy",   "jak",
                                        "jaki",  "jaka",  "jakie", "jakiej",   "jakiego", "który",
                                        "która", "które", "ile",   "dlaczego", "czyj"};
    std::string l = lower(w);
    if (l.size() >= 2 && static_cast<unsigned char>(l[0]) == 0xC5) {
        // Ś, Ż, Ź, Ł at the start: their small forms
        const unsigned char second = static_cast<unsigned char>(l[1]);
        if (second == 0x9A || second == 0xBB || second == 0xB9 || second == 0x81)
            l[1] = static_cast<char>(second + 1);
    }
    for (const char* q : words)
        if (l == q) return true;
    return false;
}

constexpr std::string_view pauseMarks = " ,.?!-;:";

// Which vowel lines are syllables.
enum class Reading { everyVowel, softening };
// How a vowel's pitch and a word's end are taken (--strict).
bool strict = false;

std::vector<Sentence> cutSentences(const std::vector<std::string>& lines, const PhoFile& plain,
                                   Reading reading) {
    std::vector<Sentence> sentences;
    std::size_t pause = 0;  // the next pause line of the plain file
    std::size_t phone = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Sentence s;
        s.text = (i > 0 ? " " : "") + lines[i];
        s.mark = lines[i].empty() ? '.' : lines[i].back();
        // Segments between pause marks; segment k's phones lie between pause lines k-1 and k.
        std::vector<std::string> segments(1);
        std::vector<std::string> marks;
        for (char c : s.text) {
            if (pauseMarks.find(c) != std::string_view::npos) {
                marks.emplace_back(1, c);
                segments.emplace_back();
            } else {
                segments.back() += c;
            }
        }
        std::string between;  // marks since the last word
        for (std::size_t k = 0; k < segments.size(); ++k) {
            if (pause + k >= plain.pausePhone.size()) {
                std::cerr
                    << "prosody_measure: the plain file has fewer pause lines than the text has marks\n";
                std::exit(1);
            }
            const std::size_t until = plain.pausePhone[pause + k];
            if (until > phone) {
                if (!s.words.empty()) {
                    Kind kind = Kind::word;
                    if (between.find(',') != std::string::npos)
                        kind = Kind::comma;
                    else if (between.find_first_of(";:") != std::string::npos)
                        kind = Kind::colon;
                    else if (between.find('-') != std::string::npos && between.find(' ') != std::string::npos)
                        kind = Kind::dash;
                    s.words.back().after = kind;
                }
                Word w;
                w.text = segments[k];
                for (std::size_t p = phone; p < until; ++p) {
                    w.phones.push_back(p);
                    const bool softening =
                        plain.phones[p].symbol == "i" && p + 1 < until && plain.phones[p + 1].vowel;
                    if (plain.phones[p].vowel && (reading == Reading::everyVowel || !softening))
                        w.vowels.push_back(p);
                }
                const int n = static_cast<int>(w.vowels.size());
                const std::string l = lower(w.text);
                const bool yka = l.size() >= 3 && (l.ends_with("yka") || l.ends_with("ika"));
                w.stressed = n >= 3 && yka ? n - 3 : n >= 2 ? n - 2 : n - 1;
                s.words.push_back(std::move(w));
                between.clear();
                phone = until;
            }
            if (k < marks.size()) between += marks[k];
        }
        pause += segments.size();  // one more than the marks: the closing pause line
        for (std::size_t k = 0; k < s.words.size(); ++k)
            s.words[k].phraseFinal = k + 1 == s.words.size() || s.words[k].after != Kind::word;
        if (s.mark == '?') s.yesNo = s.words.empty() || !isQuestionWord(s.words.front().text);
        sentences.push_back(std::move(s));
    }
    if (phone != plain.phones.size()) {
        std::cerr << "prosody_measure: the sentences do not cover the plain file's phonemes\n";
        std::exit(1);
    }
    return sentences;
}

struct Figures {
    double t1 = 0, t1b = 0, t1c = 0, t2 = 0, t3 = 0, t3b = 0, reset = 0, t4 = 0, t5 = 0, t6 = 0, t6b = 0,
           t7 = 0, t8 = 0, t8b = 0, between = 0, colon = 0, exclamation = 0;
    int t1Words = 0, t3Commas = 0, t4Count = 0, t5Count = 0, colons = 0, exclamations = 0, statements = 0;
    double t4Share = 0, t5Share = 0, resetShare = 0;
};

struct Mean {
    double sum = 0;
    int n = 0;
    void add(double v) {
        sum += v;
        ++n;
    }
    double value() const { return n > 0 ? sum / n : 0; }
};

Figures measure(const std::vector<Sentence>& sentences, const PhoFile& f) {
    const Contour contour(f);
    std::vector<double> pitch(f.phones.size(), 0);
    for (std::size_t i = 0; i < f.phones.size(); ++i) {
        const Phone& p = f.phones[i];
        if (!p.vowel) continue;
        if (!strict) {
            pitch[i] = contour.mean(p.start, p.start + p.duration);
        } else if (p.points.empty()) {
            pitch[i] = contour.at(p.start + p.duration / 2);
        } else {
            for (const Point& q : p.points) pitch[i] += 12 * std::log2(q.hz / 100);
            pitch[i] /= static_cast<double>(p.points.size());
        }
    }
    const auto endOf = [&](std::size_t v) {
        return strict ? pitch[v] : contour.at(f.phones[v].start + f.phones[v].duration - 0.5);
    };
    const auto dur = [&](std::size_t i) { return f.phones[i].duration; };

    Mean t1, t1b, t1c, t2, t3, t3b, reset, resetShare, t4, t4Share, t5, t5Share, t6, t6b, finalV, insideV,
        between, colon, excl, pvi;
    double syllables = 0, speech = 0;
    std::size_t lastPhoneBefore = f.phones.size();
    for (const Sentence& s : sentences) {
        std::vector<std::size_t> vowels;
        for (const Word& w : s.words) vowels.insert(vowels.end(), w.vowels.begin(), w.vowels.end());
        if (s.words.empty()) continue;
        const std::size_t first = s.words.front().phones.front();
        if (lastPhoneBefore < f.phones.size()) between.add(f.phones[first].silenceBefore);
        lastPhoneBefore = s.words.back().phones.back();

        for (std::size_t k = 0; k < s.words.size(); ++k) {
            const Word& w = s.words[k];
            for (std::size_t p : w.phones) speech += dur(p);
            syllables += static_cast<double>(w.vowels.size());
            const int n = static_cast<int>(w.vowels.size());
            if (!w.phraseFinal && n >= 2) {
                const std::size_t sv = w.vowels[static_cast<std::size_t>(w.stressed)];
                double unstressedDur = 0, unstressedPitch = 0;
                bool peak = true;
                for (std::size_t v : w.vowels) {
                    if (v == sv) continue;
                    unstressedDur += dur(v);
                    unstressedPitch += pitch[v];
                    if (pitch[v] >= pitch[sv]) peak = false;
                }
                t1.add(dur(sv) / (unstressedDur / (n - 1)));
                t1b.add(peak ? 1 : 0);
                t1c.add(pitch[sv] - unstressedPitch / (n - 1));
            }
            if (n >= 1) {
                if (w.phraseFinal)
                    finalV.add(dur(w.vowels.back()));
                else
                    insideV.add(dur(w.vowels.back()));
            }
            if (k + 1 < s.words.size()) {
                const double silence = f.phones[s.words[k + 1].phones.front()].silenceBefore;
                if (w.after == Kind::word) t2.add(silence);
                if (w.after == Kind::comma) t3.add(silence);
                if (w.after == Kind::colon) colon.add(silence);
                if (w.after == Kind::comma && n >= 1) {
                    const std::size_t sv = w.vowels[static_cast<std::size_t>(w.stressed)];
                    t3b.add(endOf(w.vowels.back()) - pitch[sv]);
                    for (std::size_t j = k + 1; j < s.words.size(); ++j)
                        if (!s.words[j].vowels.empty()) {
                            const Word& next = s.words[j];
                            const double up =
                                pitch[next.vowels[static_cast<std::size_t>(next.stressed)]] - pitch[sv];
                            reset.add(up);
                            resetShare.add(up > 0 ? 1 : 0);
                            break;
                        }
                }
            }
        }
        // Rhythm: neighbouring vowels within a phrase.
        for (std::size_t k = 0; k < s.words.size();) {
            std::vector<std::size_t> phrase;
            for (; k < s.words.size(); ++k) {
                phrase.insert(phrase.end(), s.words[k].vowels.begin(), s.words[k].vowels.end());
                if (s.words[k].phraseFinal) {
                    ++k;
                    break;
                }
            }
            for (std::size_t j = 1; j < phrase.size(); ++j) {
                const double a = dur(phrase[j - 1]), b = dur(phrase[j]);
                pvi.add(100 * std::abs(a - b) / ((a + b) / 2));
            }
        }
        if (vowels.size() >= 2) {
            double lo = 1e9, hi = -1e9;
            for (std::size_t v : vowels) {
                lo = std::min(lo, pitch[v]);
                hi = std::max(hi, pitch[v]);
            }
            t6.add(hi - lo);
        }
        // The end of the sentence, from its last stressed vowel.
        const Word* last = nullptr;
        for (const Word& w : s.words)
            if (!w.vowels.empty()) last = &w;
        if (last != nullptr) {
            const double move =
                endOf(vowels.back()) - pitch[last->vowels[static_cast<std::size_t>(last->stressed)]];
            if (s.mark == '.') {
                t4.add(-move);
                t4Share.add(-move >= 4 ? 1 : 0);
            } else if (s.mark == '!') {
                excl.add(-move);
            } else if (s.mark == '?' && s.yesNo) {
                t5.add(move);
                t5Share.add(move >= 4 ? 1 : 0);
            }
        }
        // Declination: the stressed vowels of a statement against time.
        if (s.mark == '.') {
            std::vector<double> xs, ys;
            const double t0 = f.phones[first].start;
            for (const Word& w : s.words)
                if (!w.vowels.empty()) {
                    const std::size_t sv = w.vowels[static_cast<std::size_t>(w.stressed)];
                    xs.push_back((f.phones[sv].start + dur(sv) / 2 - t0) / 1000);
                    ys.push_back(pitch[sv]);
                }
            if (xs.size() >= 3) {
                double mx = 0, my = 0;
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    mx += xs[i];
                    my += ys[i];
                }
                mx /= static_cast<double>(xs.size());
                my /= static_cast<double>(xs.size());
                double sxy = 0, sxx = 0;
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    sxy += (xs[i] - mx) * (ys[i] - my);
                    sxx += (xs[i] - mx) * (xs[i] - mx);
                }
                if (sxx > 0) t6b.add(-sxy / sxx);
            }
        }
    }
    Figures r;
    r.t1 = t1.value();
    r.t1Words = t1.n;
    r.t1b = 100 * t1b.value();
    r.t1c = t1c.value();
    r.t2 = t2.value();
    r.t3 = t3.value();
    r.t3Commas = t3.n;
    r.t3b = t3b.value();
    r.reset = reset.value();
    r.resetShare = 100 * resetShare.value();
    r.t4 = t4.value();
    r.t4Share = 100 * t4Share.value();
    r.t4Count = t4.n;
    r.t5 = t5.value();
    r.t5Share = 100 * t5Share.value();
    r.t5Count = t5.n;
    r.t6 = t6.value();
    r.t6b = t6b.value();
    r.statements = t6b.n;
    r.t7 = insideV.value() > 0 ? finalV.value() / insideV.value() : 0;
    r.t8 = speech > 0 ? syllables / (speech / 1000) : 0;
    r.t8b = pvi.value();
    r.between = between.value();
    r.colon = colon.value();
    r.colons = colon.n;
    r.exclamation = excl.value();
    r.exclamations = excl.n;
    return r;
}

void checkSamePhonemes(const PhoFile& plain, const PhoFile& natural) {
    bool same = plain.phones.size() == natural.phones.size();
    for (std::size_t i = 0; same && i < plain.phones.size(); ++i)
        same = plain.phones[i].symbol == natural.phones[i].symbol;
    if (!same) {
        std::cerr << "prosody_measure: the two files do not hold the same phonemes in the same order\n";
        std::exit(1);
    }
}

void writeSeries(const std::vector<Sentence>& sentences, const PhoFile& plain, const PhoFile& natural,
                 std::size_t first, std::size_t count, const std::string& path) {
    std::ofstream out(path);
    for (std::size_t i = first; i < first + count && i < sentences.size(); ++i) {
        const Sentence& s = sentences[i];
        if (s.words.empty()) continue;
        out << "# " << s.text << "\n";
        for (const PhoFile* f : {&plain, &natural}) {
            const Contour contour(*f);
            const std::size_t a = s.words.front().phones.front(), b = s.words.back().phones.back();
            const double t0 = f->phones[a].start;
            // One row per phoneme: its start and end in ms from the sentence's start, its symbol, its
            // pitch at start, middle and end, and whether it is a vowel.
            for (std::size_t p = a; p <= b; ++p) {
                const Phone& ph = f->phones[p];
                const double s0 = ph.start, s1 = ph.start + ph.duration;
                out << (f == &plain ? "plain" : "natural") << ' ' << s0 - t0 << ' ' << s1 - t0 << ' '
                    << ph.symbol << ' ' << 100 * std::exp2(contour.at(s0) / 12) << ' '
                    << 100 * std::exp2(contour.at((s0 + s1) / 2) / 12) << ' '
                    << 100 * std::exp2(contour.at(s1 - 0.5) / 12) << ' ' << (ph.vowel ? 1 : 0) << "\n";
            }
            out << "\n\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc != 4 && argc != 8) {
        std::cerr << "usage: mowa_prosody_measure [--strict] SENTENCES PLAIN.pho NATURAL.pho [--series "
                     "FIRST COUNT OUT]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "prosody_measure: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    const PhoFile plain = readPho(argv[2]), natural = readPho(argv[3]);
    checkSamePhonemes(plain, natural);
    const std::vector<Sentence> sentences = cutSentences(lines, plain, Reading::everyVowel);
    const std::vector<Sentence> softened = cutSentences(lines, plain, Reading::softening);
    const Figures p = measure(sentences, plain), n = measure(sentences, natural);
    const Figures ps = measure(softened, plain), ns = measure(softened, natural);
    if (argc == 8)
        writeSeries(sentences, plain, natural, std::strtoul(argv[5], nullptr, 10),
                    std::strtoul(argv[6], nullptr, 10), argv[7]);

    int words = 0;
    for (const Sentence& s : sentences) words += static_cast<int>(s.words.size());
    std::printf(
        "%zu sentences, %d words (%d inside phrases with two syllables or more; %d with an \"i\" before a "
        "vowel not a syllable), %d commas, %d colons and semicolons; %d statements, %d yes/no questions, %d "
        "exclamations%s\n\n",
        sentences.size(), words, n.t1Words, ns.t1Words, n.t3Commas, n.colons, n.t4Count, n.t5Count,
        n.exclamations, strict ? "; pitch from each vowel's own points" : "");
    int passed = 0, passedSoftened = 0, total = 0;
    const auto row = [&](const char* name, const char* wanted, double Figures::*figure, double lo, double hi,
                         const char* unit, bool counted = true) {
        const bool ok = n.*figure >= lo && n.*figure <= hi, okSoftened = ns.*figure >= lo && ns.*figure <= hi;
        if (counted) {
            ++total;
            passed += ok ? 1 : 0;
            passedSoftened += okSoftened ? 1 : 0;
        }
        std::printf("| %-51s | %-8s | %-5s | %7.2f | %7.2f | %-3s | %7.2f | %7.2f | %-3s |\n", name, wanted,
                    unit, p.*figure, n.*figure, ok ? "yes" : "NO", ps.*figure, ns.*figure,
                    okSoftened ? "yes" : "NO");
    };
    std::printf("| %-51s | %-8s | %-5s | %-27s | %-27s |\n", "", "", "", "every vowel a syllable",
                "an \"i\" before a vowel not one");
    std::printf("| %-51s | %-8s | %-5s | %7s | %7s | %-3s | %7s | %7s | %-3s |\n", "target", "wanted", "unit",
                "plain", "natural", "met", "plain", "natural", "met");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(53, '-').c_str(), std::string(10, '-').c_str(),
                std::string(7, '-').c_str(), std::string(9, '-').c_str(), std::string(9, '-').c_str(),
                std::string(5, '-').c_str(), std::string(9, '-').c_str(), std::string(9, '-').c_str(),
                std::string(5, '-').c_str());
    constexpr double any = 1e9;
    row("T1 stressed vowel / the word's unstressed ones", "1.15-1.5", &Figures::t1, 1.15, 1.5, "x");
    row("T1b pitch peak on the stressed syllable", ">= 80", &Figures::t1b, 80, 100, "%");
    row("T1c stressed vowel above the unstressed ones", ">= 1.5", &Figures::t1c, 1.5, any, "st");
    row("T2 silence at a plain word boundary", "<= 10", &Figures::t2, 0, 10, "ms");
    row("T3 comma pause", "150-350", &Figures::t3, 150, 350, "ms");
    row("T3b rise before a comma (stressed vowel to end)", ">= 2", &Figures::t3b, 2, any, "st");
    row("T3b reset upward after a comma (mean)", "> 0", &Figures::reset, 1e-9, any, "st", false);
    row("T3b reset upward after a comma (share)", "", &Figures::resetShare, 0, 100, "%", false);
    row("T4 statement fall, last stressed vowel to end", ">= 4", &Figures::t4, 4, any, "st");
    row("T4 statements falling at least 4 st", "", &Figures::t4Share, 0, 100, "%", false);
    row("T5 yes/no question rise, last stressed vowel to end", ">= 4", &Figures::t5, 4, any, "st");
    row("T5 questions rising at least 4 st", "", &Figures::t5Share, 0, 100, "%", false);
    row("T6 pitch range per sentence", "6-12", &Figures::t6, 6, 12, "st");
    row("T6b declination of stressed vowels (fall)", "0.5-2.5", &Figures::t6b, 0.5, 2.5, "st/s");
    row("T7 last vowel before a pause / word-final inside", "1.3-1.8", &Figures::t7, 1.3, 1.8, "x");
    row("T8 articulation rate", "5-6.5", &Figures::t8, 5, 6.5, "syl/s");
    row("T8b rhythm: nPVI of neighbouring vowels", "35-55", &Figures::t8b, 35, 55, "");
    std::printf(
        "\ntargets met: %d of %d (every vowel a syllable), %d of %d (an \"i\" before a vowel not one)\n\n",
        passed, total, passedSoftened, total);
    row("between sentences", "400-800", &Figures::between, 400, 800, "ms", false);
    row("at a colon or semicolon", "250-500", &Figures::colon, 250, 500, "ms", false);
    row("exclamation fall, last stressed vowel to end", ">= 5", &Figures::exclamation, 5, any, "st", false);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/PdfContent.h"

#include "importer/Limits.h"
#include "reader/Pdf.h"
#include "reader/PdfImages.h"

#include <algorithm>
#include <QFile>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <QTransform>
#include <set>
#include <vector>

namespace vel::importer {
namespace {

// Follows a content stream's graphics state as far as it places images:
// q, Q and cm, and Do of an image or of a form object (whose content is
// followed in turn).
class ImageWalk : public QPDFObjectHandle::ParserCallbacks {
public:
    // The resources, matrix and depth belong to this one content; open and drawn are shared by
    // reference with the walks of nested forms, so images land in one list in drawing order.
    ImageWalk(QPDF& pdf, QPDFObjectHandle resources, QTransform ctm, int depth,
              std::set<QPDFObjGen>& open, QList<DrawnImage>& drawn, const Deadline& deadline,
              const std::atomic<bool>* abandon)
        : pdf(pdf), resources(resources), ctm(ctm), depth(depth), open(open), drawn(drawn),
          deadline(deadline), abandon(abandon) {}

    // In a content stream the operands come before their operator, so objects are gathered until
    // an operator arrives and uses them.
    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            // Operands past maxOperands are dropped, so content that never reaches an operator
            // cannot grow the list without end.
            if (operands.size() < maxOperands)
                operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            if (saved.size() < maxSavedStates)
                saved.push_back(ctm);
        } else if (op == "Q") {
            // A Q with nothing saved leaves the matrix as it is.
            if (!saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            }
        } else if (op == "cm" && operands.size() == 6) {
            // The first operand that is no number turns numbers false for the rest, and the whole
            // cm is then ignored rather than applied in part.
            double m[6];
            bool numbers = true;
            for (int i = 0; i < 6; ++i) {
                numbers = numbers && operands[i].isNumber();
                m[i] = numbers ? operands[i].getNumericValue() : 0;
            }
            // QTransform applies the left factor first, as cm asks: the new matrix, then the old
            // one. With an old shift by (10, 20) and a new scale by 2, the point (1, 1) goes to
            // (2, 2) and then to (12, 22).
            if (numbers)
                ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (op == "Do" && operands.size() == 1 && operands[0].isName()) {
            draw(operands[0].getName());
        }
        // Every operator uses up its operands, those not followed here too; otherwise they would
        // be counted with the next operator's.
        operands.clear();
        // terminateParsing() throws, and parseContentStream catches it, so only this content ends.
        // After a nested form the walk that drew it comes to this same test and ends as well.
        if (drawn.size() >= maxDrawn || deadline.passed() || (abandon && abandon->load()))
            terminateParsing();
    }
    void handleEOF() override {}

private:
    // Looks the name up in the resources of the content being followed. A name that is missing
    // there, or stands for something other than a stream, draws nothing.
    void draw(const std::string& name) {
        QPDFObjectHandle xobject = resources.getKeyIfDict("/XObject").getKeyIfDict(name);
        if (!xobject.isStream())
            return;
        QPDFObjectHandle dict = xobject.getDict();
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            // The unit square, placed on the page: its top is the largest y.
            const QRectF place = ctm.mapRect(QRectF(0, 0, 1, 1));
            // Qt's bottom() is y plus height, which is the upper edge here as y grows upwards in a
            // PDF. The matrix 100 0 0 50 20 700 places the square from y 700 to 750, so the top is
            // 750.
            drawn.append({xobject, QString::fromStdString(name), place.bottom()});
        } else if (subtype.isNameAndEquals("/Form") && depth < maxFormDepth &&
                   !open.count(xobject.getObjGen())) {
            // Stays the identity where the form has no /Matrix of six entries.
            QTransform matrix;
            QPDFObjectHandle m = dict.getKey("/Matrix");
            if (m.isArray() && m.getArrayNItems() == 6) {
                double v[6];
                for (int i = 0; i < 6; ++i)
                    v[i] = m.getArrayItem(i).isNumber() ? m.getArrayItem(i).getNumericValue() : 0;
                matrix = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
            }
            // A form without resources of its own finds its names in those of the content that
            // draws it.
            QPDFObjectHandle inner = dict.getKey("/Resources");
            // The form is marked only while its content is followed: it cannot draw itself,
            // directly or through another form, but may be drawn again later on the page.
            open.insert(xobject.getObjGen());
            walkContent(pdf, xobject, inner.isDictionary() ? inner : resources, matrix * ctm,
                        depth + 1, open, drawn, deadline, abandon);
            open.erase(xobject.getObjGen());
        }
    }

public:
    // Follows the content (a stream or an array of streams) once its data
    // is known to decode within bounds.
    static void walkContent(QPDF& pdf, QPDFObjectHandle content, QPDFObjectHandle resources,
                            QTransform ctm, int depth, std::set<QPDFObjGen>& open,
                            QList<DrawnImage>& drawn, const Deadline& deadline,
                            const std::atomic<bool>* abandon) {
        // The parts of an array share one bound: each may decode to no more than what the parts
        // before it left over.
        qint64 total = 0;
        QString error;
        // The error text is dropped: content that does not fit or decode gives no images and no
        // message.
        auto fits = [&](QPDFObjectHandle stream) {
            std::string part;
            if (!stream.isStream() ||
                !pdfStreamData(stream, maxPdfContentSize - total, part, error))
                return false;
            total += qint64(part.size());
            return true;
        };
        bool all = true;
        if (content.isArray()) {
            for (int i = 0; i < content.getArrayNItems() && all; ++i)
                all = fits(content.getArrayItem(i));
        } else {
            all = fits(content);
        }
        // One bad part rules out the whole content, since operators after a gap would be read with
        // the wrong matrix.
        if (!all || total == 0)
            return;
        ImageWalk walk(pdf, resources, ctm, depth, open, drawn, deadline, abandon);
        // The data measured above was only a test; QPDF decodes the content again here, which is
        // why the bound had to be checked first.
        QPDFObjectHandle::parseContentStream(content, &walk);
    }

private:
    QPDF& pdf;
    QPDFObjectHandle resources;
    QTransform ctm;
    int depth;
    // The forms being followed at the moment, from the page's content down to this one.
    std::set<QPDFObjGen>& open;
    QList<DrawnImage>& drawn;
    const Deadline& deadline;
    const std::atomic<bool>* abandon;
    // The operands since the last operator.
    std::vector<QPDFObjectHandle> operands;
    // The matrices saved by q, the latest last. Each content has its own, so a form cannot restore
    // a matrix of the content that draws it.
    std::vector<QTransform> saved;
};

} // namespace

// Starts from the identity matrix, so places are in the page's own coordinates, without its
// rotation. The resources are asked for with getAttribute because a page may inherit them from the
// page tree.
QList<DrawnImage> drawnImages(QPDF& pdf, QPDFPageObjectHelper& page, const Deadline& deadline,
                              const std::atomic<bool>* abandon) {
    QList<DrawnImage> drawn;
    std::set<QPDFObjGen> open;
    ImageWalk::walkContent(pdf, page.getObjectHandle().getKey("/Contents"),
                           page.getAttribute("/Resources", false), QTransform(), 0, open, drawn,
                           deadline, abandon);
    return drawn;
}

namespace {

// Adds the decoded size of a content (a stream or an array of streams) and
// of the form objects its resources hold, to depth maxFormDepth, to total;
// false once total passes maxPdfContentSize. Each form is counted once.
bool addContentSize(QPDFObjectHandle content, QPDFObjectHandle resources, int depth,
                    std::set<QPDFObjGen>& counted, qint64& total, const Deadline& deadline) {
    // Only data past the bound is a failure here. Data that cannot be decoded passes and adds
    // nothing, and is told apart by the opening words of pdfStreamData's message, so the two texts
    // have to stay in step.
    auto add = [&](QPDFObjectHandle stream) {
        if (!stream.isStream())
            return true;
        std::string data;
        QString error;
        if (!pdfStreamData(stream, maxPdfContentSize - total, data, error))
            return error.startsWith(QStringLiteral("its data cannot be decoded"));
        total += qint64(data.size());
        return true;
    };
    if (content.isArray()) {
        for (int i = 0; i < content.getArrayNItems(); ++i) {
            if (!add(content.getArrayItem(i)))
                return false;
        }
    } else if (!add(content)) {
        return false;
    }
    // A form at the depth limit has its own content counted but not the forms below it. A passed
    // deadline ends the count as a success.
    if (depth >= maxFormDepth || deadline.passed())
        return true;
    QPDFObjectHandle xobjects = resources.getKeyIfDict("/XObject");
    if (!xobjects.isDictionary())
        return true;
    // The forms are counted from the resources, whether or not the content draws them, so no
    // content needs to be parsed.
    for (const std::string& key : xobjects.getKeys()) {
        QPDFObjectHandle form = xobjects.getKey(key);
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form") ||
            !counted.insert(form.getObjGen()).second)
            continue;
        // The same fallback as in the walk: a form without resources uses those of its
        // surroundings.
        QPDFObjectHandle inner = form.getDict().getKey("/Resources");
        if (!addContentSize(form, inner.isDictionary() ? inner : resources, depth + 1, counted,
                            total, deadline))
            return false;
    }
    return true;
}

} // namespace

struct PdfContentCheck::State {
    const QString path;
    // Held by reference: the caller's deadline has to outlive the check.
    const Deadline& deadline;
    QPDF pdf;
    // Handles into pdf, declared after it so that they are destroyed before it.
    std::vector<QPDFPageObjectHelper> pages;
    bool readable = false; // QPDF read the file and has followed every page so far
};

PdfContentCheck::PdfContentCheck(const QByteArray& bytes, const QString& path,
                                 const Deadline& deadline)
    : m_state(new State{path, deadline, {}, {}, false}) {
    try {
        // QPDF does not copy the buffer it is given: bytes must stay alive and unchanged for as
        // long as this check is used.
        m_state->pdf.setSuppressWarnings(true);
        m_state->pdf.processMemoryFile(QFile::encodeName(path).constData(), bytes.constData(),
                                       size_t(bytes.size()));
        m_state->pages = QPDFPageDocumentHelper(m_state->pdf).getAllPages();
        m_state->readable = true;
    } catch (const std::exception&) {
        // What QPDF cannot read, Poppler may: its reading says what is wrong.
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
PdfContentCheck::~PdfContentCheck() = default;

// True means only that nothing was found against the page; pages that were not looked at give true
// as well.
bool PdfContentCheck::check(int p, QString& error) {
    State& s = *m_state;
    if (!s.readable || p < 0 || size_t(p) >= s.pages.size() || p >= maxPdfPages ||
        s.deadline.passed())
        return true;
    try {
        // Both start anew for each page, so a form used on two pages counts towards each of them.
        qint64 total = 0;
        std::set<QPDFObjGen> counted;
        if (!addContentSize(s.pages[size_t(p)].getObjectHandle().getKey("/Contents"),
                            s.pages[size_t(p)].getAttribute("/Resources", false), 0, counted, total,
                            s.deadline)) {
            error = QStringLiteral("%1: the content of page %2 decodes to more than %3 MB; "
                                   "it is not read")
                        .arg(s.path)
                        .arg(p + 1)
                        .arg(maxPdfContentSize >> 20);
            return false;
        }
    } catch (const std::exception&) {
        // A page QPDF cannot follow: neither it nor any later page is
        // checked, and Poppler's reading says what is wrong.
        s.readable = false;
    }
    return true;
}

bool checkPdfContent(const QByteArray& bytes, const QString& path, const Deadline& deadline,
                     QString& error, int from, int to) {
    PdfContentCheck check(bytes, path, deadline);
    // The range is cut to the pages that can exist: from -2 to 5 checks pages 0 to 4. Numbers past
    // the file's last page cost little, as check() returns at once.
    for (int p = std::max(from, 0); p < std::min(to, maxPdfPages) && !deadline.passed(); ++p) {
        if (!check.check(p, error))
            return false;
    }
    return true;
}

} // namespace vel::importer

/*
 * A windowless editor host that records calls, for the job store's tests. Constructing
 * RecordingHost makes it the program's editor host. editor() creates one RecordingEditor per known
 * form on first request, and every one writes into the host's log. The reload calls destroy chosen
 * editors, so the next editor() call for that form returns a fresh one with its default state.
 * Unknown form names get null.
 */
#pragma once
// An editor host without windows for the job store's tests: each editor writes what
// was called on it into one shared log, so a test can read the call sequence.
#include "core/AppState.h"
#include "core/Editor.h"
#include "core/Errors.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <memory>

namespace plenara::test {

class RecordingEditor : public Editor {
public:
    // The editor holds only a reference to the host's log, so that log must outlive it;
    // RecordingHost owns both the log and the editors.
    RecordingEditor(QString form, QStringList& log) : m_form(std::move(form)), m_log(log) {}
    QString formName() const override { return m_form; }
    void LoadNode(QString& key) override
    {
        m_log << QStringLiteral("LoadNode %1 %2").arg(m_form, key);
        m_id = key;
        // The flags as the editor saw them while it was filled.
        loadingSeen = app().LoadingNode;
        // The throw comes after the log line and the key update, so a failed load still shows in
        // the log and keeps its key.
        if (failLoad)
            throw PlenaraError(5, QStringLiteral("Invalid procedure call"));
    }
    void SaveNode() override { m_log << QStringLiteral("SaveNode %1 %2").arg(m_form, m_id); }
    void PopNames() override { m_log << QStringLiteral("PopNames %1").arg(m_form); }
    QString txtID() const override { return m_id; }
    void RefreshLayout() override { m_log << QStringLiteral("RefreshLayout %1").arg(m_form); }

    bool failLoad = false;
    bool loadingSeen = false;
    QString m_id = QStringLiteral("txtID");

private:
    QString m_form;
    QStringList& m_log;
};

class RecordingHost : public EditorHost {
public:
    RecordingHost() { app().editors = this; }
    ~RecordingHost() override
    {
        // The global is cleared only while it still points here, so destroying an older host
        // leaves a newer one registered.
        if (app().editors == this)
            app().editors = nullptr;
    }
    Editor* activeEditor() override { return active; }
    Editor* editor(const QString& form) override
    {
        static const QStringList known = {"frmCustInfo", "frmSystem", "frmTrunk", "frmRunout", "frmreturntnk",
                                          "frmReturnRout", "frmSetup", "frmCompare"};
        if (!known.contains(form))
            return nullptr;
        // The map lookup inserts an empty pointer on the first request. Until that form is
        // unloaded, later requests return the same editor.
        auto& e = editors[form];
        if (!e)
            e = std::make_unique<RecordingEditor>(form, log);
        return e.get();
    }
    // The cast holds because every stored editor is a RecordingEditor; the result is null for an
    // unknown form.
    RecordingEditor* recorder(const QString& form) { return static_cast<RecordingEditor*>(editor(form)); }
    void showEditor(Editor* e) override
    {
        log << QStringLiteral("Show %1").arg(e->formName());
        active = e;
    }
    void reloadEditors() override
    {
        log << QStringLiteral("Reload");
        // frmSetup and frmCompare are left loaded here, and reloadNodeEditors also keeps
        // frmCustInfo.
        for (const char* f : {"frmCustInfo", "frmreturntnk", "frmTrunk", "frmReturnRout", "frmSystem", "frmRunout"})
            unload(f);
    }
    void reloadNodeEditors() override
    {
        log << QStringLiteral("Reload node editors");
        for (const char* f : {"frmreturntnk", "frmTrunk", "frmReturnRout", "frmSystem", "frmRunout"})
            unload(f);
    }
    void unload(const char* form)
    {
        // The active pointer is cleared before the erase, so activeEditor() never returns a
        // destroyed editor.
        if (active && active->formName() == QLatin1String(form))
            active = nullptr;
        editors.erase(QString::fromLatin1(form));
    }
    QString jobNumber() const override { return job; }
    void setJobNumber(const QString& n) override { job = n; }
    void focusJobNumber() override { log << QStringLiteral("FocusJobNumber"); }

    QStringList log;
    QString job;
    Editor* active = nullptr;
    std::map<QString, std::unique_ptr<RecordingEditor>> editors;
};

} // namespace plenara::test

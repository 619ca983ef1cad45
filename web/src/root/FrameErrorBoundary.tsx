import { RotateCw, TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { frontendLog } from "../app/data/frontendLog";
import { Button } from "../app/ui/Button";
import { EmptyState } from "../app/ui/EmptyState";
import { errorText } from "@/app/model/errorText";

interface State {
  error: Error | null;
}

/**
 * The frame's own last line: a throw in the rail, the header, the help menu, the onboarding layer,
 * the update banner or the notice dialog lands here instead of the router's bare error page. The
 * screens have their own boundary inside the frame; this one has nothing healthy left to keep, so
 * it offers a reload.
 */
export class FrameErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(errorText(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    void frontendLog("error", `frame crashed: ${errorText(error)}\n${info.componentStack ?? ""}`);
  }

  override render() {
    const { error } = this.state;
    return error ? <FrameCrashed message={error.message} /> : this.props.children;
  }
}

function FrameCrashed({ message }: { message: string }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center bg-bg p-8" role="alert" data-frame-crashed="">
      <EmptyState
        icon={TriangleAlert}
        title={t("errors.generic")}
        body={
          <>
            <p>{t("errors.frameBody")}</p>
            {message !== "" && (
              <p className="mt-2 break-words font-mono text-xs text-fg-subtle">
                <bdi>{message}</bdi>
              </p>
            )}
          </>
        }
        action={
          <Button variant="primary" icon={RotateCw} onClick={() => window.location.reload()}>
            {t("actions.reload")}
          </Button>
        }
      />
    </div>
  );
}

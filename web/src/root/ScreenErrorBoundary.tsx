import { TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { frontendLog } from "../app/data/frontendLog";
import { Button } from "../app/ui/Button";
import { EmptyState } from "../app/ui/EmptyState";
import { errorText } from "@/app/model/errorText";

export interface ScreenErrorBoundaryProps {
  /** A new value (another address) clears a caught error. */
  resetKey: string;
  children: ReactNode;
}

interface State {
  error: Error | null;
}

/** Keeps a crashing screen inside its own area: the frame stays usable and the crash is logged. */
export class ScreenErrorBoundary extends Component<ScreenErrorBoundaryProps, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(errorText(error)) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    void frontendLog("error", `screen crashed: ${errorText(error)}\n${info.componentStack ?? ""}`);
  }

  override componentDidUpdate(previous: ScreenErrorBoundaryProps): void {
    if (previous.resetKey !== this.props.resetKey && this.state.error) this.setState({ error: null });
  }

  override render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return <ScreenCrashed message={error.message} onRetry={() => this.setState({ error: null })} />;
  }
}

function ScreenCrashed({ message, onRetry }: { message: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex h-full items-center justify-center" role="alert" data-screen-crashed="">
      <EmptyState
        icon={TriangleAlert}
        title={t("errors.generic")}
        body={message}
        action={
          <Button variant="primary" onClick={onRetry}>
            {t("actions.retry")}
          </Button>
        }
      />
    </div>
  );
}
